// The selection element: golden output, write -> read -> write identity
// and every reader message.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "foundations/xml_reader/xml_reader.h"
#include "model/selection/file_selection.h"
#include "model/selection/fs_archive.h"
#include "model/selection/fs_drive.h"
#include "model/selection/fs_item.h"
#include "model/selection/fs_network.h"
#include "platform/exceptions.h"
#include "tests/model/model_xml.h"

namespace scandroft {
namespace {

using modeltest::Written;
using modeltest::XmlError;
using modeltest::XmlInput;

// SaveToXML adds its attributes and children to an element that is already open, so the caller has
// to open it first and close it afterwards.
std::string SelectionXml(const TScandroftFileSelection& selection, int level) {
  return Written([&](TVXXMLWriter& writer) {
    writer.OpenElement("fileselection");
    selection.SaveToXML(writer, level);
    writer.CloseElement("fileselection");
  });
}

// Besides building the selection, this checks where the reader stops: at the end tag of the
// selection element itself, so that code reading a larger document around it could carry on from
// there.
std::unique_ptr<TScandroftFileSelection> ReadSelection(const std::string& xml) {
  XmlInput input(xml);
  auto selection = TScandroftFileSelection::CreateFromXML(input.Reader());
  // An empty element leaves no end tag to name.
  if (!input.Reader().Name.empty()) {
    EXPECT_EQ(input.Reader().Name, "fileselection");
  }
  return selection;
}

// A selection without drives but "/" (nothing of the machine's).
std::unique_ptr<TScandroftFileSelection> Empty() {
  // Reading is used because a default-constructed selection starts with other settings, such as
  // searching archives.
  return ReadSelection("<fileselection></fileselection>");
}

// The parent takes ownership, so the returned pointer is good for as long as the parent keeps the
// node. Nodes are marked as existing by hand, since nothing on the disk stands behind them.
TFSFolder* Folder(TFSFolder& parent, const std::string& name) {
  auto folder = std::make_unique<TFSFolder>(&parent, name);
  folder->SetExists(true);
  return parent.AddFolder(std::move(folder));
}

// Date and size are fixed so that tests can look for them in the detailed output.
TFSFile* File(TFSFolder& parent, const std::string& name) {
  auto file = std::make_unique<TFSFile>(&parent, name);
  file->SetExists(true);
  file->SetFileDate(EncodeDateTime(2017, 3, 15, 14, 35, 0, 0));
  file->SetFileSize(1234);
  return parent.AddFile(std::move(file));
}

// Compares names byte for byte, which also works for names that are not valid UTF-8. Gives null
// when no file has the name.
const TFSFile* FileNamed(const TFSFolder& folder, const std::string& name) {
  for (int i = 0; i < folder.FileCount(); ++i)
    if (folder.Files(i)->Name() == name) return folder.Files(i);
  return nullptr;
}

TEST(SelectionXml, GlobalMasksHideTheFoldersOwnAndReplaceThemOnReading) {
  auto selection = Empty();
  TFSDrive* root = selection->AddDrive("/");
  TFSFolder* data = Folder(*root, "data");
  // The first flag is marked and the second unmarked; with both false a node has no mark of its
  // own.
  data->SetMarks(true, false);
  data->SetMasks(u"*.c", u"*.o", true);
  // This folder has no mark, so its masks do not bring it into the level 0 output below.
  Folder(*data, "plain")->SetMasks(u"*.h", u"", false);
  // The fields are include masks, exclude masks, the regex flag and whether the global masks are
  // on. The include mask holds characters that must be escaped in an attribute.
  selection->SetGlobalMasks({u"*.txt;<&\"", u"*.bak", false, true});
  // While the global masks are on, the marked folder answers with them although its own are *.c.
  EXPECT_EQ(data->IncludeMasks(), u"*.txt;<&\"");
  // The masks appear once, on the selection element; the folder is written with its mark alone.
  EXPECT_EQ(SelectionXml(*selection, 0),
            "<fileselection globalmasks=\"1\" includemasks=\"*.txt;&lt;&amp;&quot;\" "
            "excludemasks=\"*.bak\">\n"
            "\t<drive name=\"/\">\n"
            "\t\t<folder name=\"data\" marked=\"1\"/>\n"
            "\t</drive>\n"
            "</fileselection>\n");
  // A marked folder read back takes the global masks whatever it carries;
  // an unmarked one keeps its own.
  auto read = ReadSelection(
      "<fileselection globalmasks='1' regexmasks='1' includemasks='g.*'>"
      "<drive name='/'><folder name='a' marked='1' includemasks='own' excludemasks='x'/>"
      "<folder name='b' includemasks='own'/></drive></fileselection>");
  const TFSDrive& readRoot = *read->Root();
  EXPECT_EQ(readRoot.Folders(0)->IncludeMasks(), u"g.*");
  // The global masks have no exclude part, so the folder's own x gives way to an empty string and
  // is not left standing beside the global include mask.
  EXPECT_EQ(readRoot.Folders(0)->ExcludeMasks(), u"");
  EXPECT_TRUE(readRoot.Folders(0)->RegexMasks());
  EXPECT_EQ(readRoot.Folders(1)->IncludeMasks(), u"own");
}

TEST(SelectionXml, ALevelZeroFileThreeFoldersDownWritesItsFolders) {
  auto selection = Empty();
  TFSDrive* root = selection->AddDrive("/");
  TFSFolder* c = Folder(*Folder(*Folder(*root, "a"), "b"), "c");
  // This one mark brings a, b and c into the output as bare folders that lead to the file, while
  // other.txt beside it and the folder named unmarked are left out.
  File(*c, "deep.txt")->SetMarks(true, false);
  File(*c, "other.txt");
  Folder(*root, "unmarked");
  TFSFolder* masks = Folder(*root, "masks");
  // Being explicitly unmarked counts as a mark too, so this folder is written at level 0, unlike
  // the one with no mark.
  masks->SetMarks(false, true);
  masks->SetRecurseMasks(true);
  masks->SetMasks(u"*.c", u"", true);
  // Must run before the level 3 output, which writes the included flags and sums.
  selection->UpdateIncluded();
  EXPECT_EQ(SelectionXml(*selection, 0),
            "<fileselection>\n"
            "\t<drive name=\"/\">\n"
            "\t\t<folder name=\"a\">\n"
            "\t\t\t<folder name=\"b\">\n"
            "\t\t\t\t<folder name=\"c\">\n"
            "\t\t\t\t\t<file name=\"deep.txt\" marked=\"1\"/>\n"
            "\t\t\t\t</folder>\n"
            "\t\t\t</folder>\n"
            "\t\t</folder>\n"
            "\t\t<folder name=\"masks\" unmarked=\"1\" recursemasks=\"1\" regexmasks=\"1\" "
            "includemasks=\"*.c\"/>\n"
            "\t</drive>\n"
            "</fileselection>\n");
  // Level 3 adds the details and everything unmarked.
  const std::string all = SelectionXml(*selection, 3);
  EXPECT_NE(all.find("<folder name=\"unmarked\" exists=\"1\" includedfiles=\"0\" includedsize=\"0\"/>"),
            std::string::npos);
  // The search text ends at the seconds, so whatever follows them in the date is left open; the
  // next check takes up again at the size.
  EXPECT_NE(all.find("<file name=\"deep.txt\" marked=\"1\" exists=\"1\" filedate=\"2017-03-15T14:35:00"),
            std::string::npos);
  EXPECT_NE(all.find("filesize=\"1234\" included=\"1\"/>"), std::string::npos);
  // The network element is written at level 3 even when it has no servers, while the level 0 text
  // above has none.
  EXPECT_NE(all.find("<network includedfiles=\"0\" includedsize=\"0\"/>"), std::string::npos);
}

TEST(SelectionXml, OptionsAndSpansAreWrittenOnlyUnderTheirConditions) {
  // A time span setting and the attributes it must produce on an otherwise empty selection.
  struct Case {
    const char* What;
    TTimeSpanType Type;
    int Length;
    bool Negated;
    const char* Attributes;
  };
  const TDateTime start = EncodeDate(2009, 3, 14);
  // Since and between write their dates and leave out the length of 1; days and years write the
  // length and leave out the dates, although every case sets both. With no span, neither the
  // length of 5 nor the negation is written.
  const Case cases[] = {
      {"since", tsSince, 1, false, " timespan=\"since\" timespanstart=\"2009-03-14\""},
      {"between", tsBetween, 1, true,
       " timespan=\"between\" timespanstart=\"2009-03-14\" timespanstop=\"2009-03-20\" "
       "timespannegated=\"1\""},
      {"days", tsDays, 3, false, " timespan=\"days\" timespanlength=\"3\""},
      {"years negated", tsYears, 2, true, " timespan=\"years\" timespanlength=\"2\" timespannegated=\"1\""},
      {"none, negated", tsNone, 5, true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    auto selection = Empty();
    selection->SetTimeSpanStart(start);
    // Dates count in days, so this is noon on 20 March, and the expected attribute keeps just the
    // day.
    selection->SetTimeSpanStop(start + 6.5);
    selection->SetTimeSpanNegated(c.Negated);
    selection->SetTimeSpanLength(c.Length);
    selection->SetTimeSpan(c.Type);
    EXPECT_EQ(SelectionXml(*selection, 0), "<fileselection" + std::string(c.Attributes) + "/>\n");
  }
  auto selection = Empty();
  selection->SetSearchArchives(true);
  selection->SetSearchBinary(true);
  selection->SetSearchResults(true);
  // Masks and their regex flag stay out while the global masks are off.
  selection->SetGlobalMasks({u"*.txt", u"", true, false});
  EXPECT_EQ(SelectionXml(*selection, 0), "<fileselection archives=\"1\" binary=\"1\" results=\"1\"/>\n");
  // The same masks with the last flag on; now the masks and the regex flag appear.
  selection->SetGlobalMasks({u"*.txt", u"", true, true});
  EXPECT_EQ(SelectionXml(*selection, 0),
            "<fileselection archives=\"1\" binary=\"1\" results=\"1\" globalmasks=\"1\" "
            "regexmasks=\"1\" includemasks=\"*.txt\"/>\n");
}

TEST(SelectionXml, ReadingStartsEmptyAndEndsABetweenSpanWithItsStopDay) {
  // Settings missing from the XML read as off, zero or none, and do not fall back to the defaults
  // of a new selection.
  auto bare = Empty();
  EXPECT_FALSE(bare->SearchArchives());  // a new selection searches them
  EXPECT_EQ(bare->DriveCount(), 0);
  EXPECT_EQ(bare->TimeSpanType(), tsNone);
  EXPECT_EQ(bare->TimeSpanLength(), 0);
  EXPECT_TRUE(TScandroftFileSelection().SearchArchives());
  auto read = ReadSelection(
      "<fileselection timespan='between' timespanstart='2009-03-14' timespanstop='2009-03-20' "
      "binary='1'/>");
  EXPECT_EQ(read->TimeSpanType(), tsBetween);
  EXPECT_EQ(read->TimeSpanStart(), EncodeDate(2009, 3, 14));
  // The XML holds just the day, so the reader moves the stop to the last second of it. Left at
  // midnight, the span would lose its whole last day.
  EXPECT_EQ(read->TimeSpanStop(), EncodeDateTime(2009, 3, 20, 23, 59, 59, 0));
  EXPECT_TRUE(read->SearchBinary());
}

// File dates keep fractions of a second: the stop day's last second is
// inside, the next day's first is not, before and after a save and reload.
TEST(SelectionXml, ABetweenSpanTakesTheWholeStopDayAlsoAfterAReload) {
  auto selection = Empty();
  TFSDrive* root = selection->AddDrive("/");
  root->SetExists(true);
  TFSFolder* m = Folder(*root, "m");
  // The files added below have no marks of their own. They can be included through this folder
  // alone, which leaves the time span to decide.
  m->SetMarks(true, false);
  selection->SetTimeSpanStart(EncodeDate(2020, 6, 1));
  // The stop is set to a whole second, yet files dated 23:59:59.5 and 23:59:59.999 must count as
  // inside, so the real limit is the following midnight.
  selection->SetTimeSpanStop(EncodeDateTime(2020, 6, 15, 23, 59, 59, 0));
  selection->SetTimeSpan(tsBetween);
  struct Case {
    const char* What;
    TDateTime Date;
    bool Inside;
  };
  // The last argument of EncodeDateTime is milliseconds. The cases sit closely on both sides of
  // each end: the start itself is inside and half a second earlier is not, and midnight after the
  // stop day is already outside.
  const Case cases[] = {
      {"the start", EncodeDate(2020, 6, 1), true},
      {"just before the start", EncodeDateTime(2020, 5, 31, 23, 59, 59, 500), false},
      {"noon of the stop day", EncodeDateTime(2020, 6, 15, 12, 0, 0, 0), true},
      {"23:59:58", EncodeDateTime(2020, 6, 15, 23, 59, 58, 0), true},
      {"23:59:59.5", EncodeDateTime(2020, 6, 15, 23, 59, 59, 500), true},
      {"23:59:59.999", EncodeDateTime(2020, 6, 15, 23, 59, 59, 999), true},
      {"midnight after", EncodeDate(2020, 6, 16), false},
      {"00:00:00.5 after", EncodeDateTime(2020, 6, 16, 0, 0, 0, 500), false},
  };
  for (const Case& c : cases) {
    // The case's description becomes the file name, which is how the check finds the file again
    // after a reload. Descriptions must differ, since the reader refuses two files of one name in
    // a folder.
    auto file = std::make_unique<TFSFile>(m, std::string("f") + c.What);
    file->SetExists(true);
    file->SetFileDate(c.Date);
    m->AddFile(std::move(file));
  }
  auto check = [&](TScandroftFileSelection& sel, const char* when) {
    SCOPED_TRACE(when);
    TFSFolder* folder = sel.Root()->FindFolder("m");
    // A failed ASSERT leaves just this lambda, so the check after the reload still runs when the
    // first one stops early.
    ASSERT_NE(folder, nullptr);
    // The included flags are worked out here from marks and time span, so the check doesn't depend
    // on what was stored.
    folder->UpdateIncluded(false, false);
    for (const Case& c : cases) {
      SCOPED_TRACE(c.What);
      // Without this flag, a file lost in the reload would pass unnoticed, because the comparison
      // inside the loop would simply not run.
      bool found = false;
      for (int i = 0; i < folder->FileCount(); ++i)
        if (folder->Files(i)->Name() == std::string("f") + c.What) {
          EXPECT_EQ(folder->Files(i)->Included(), c.Inside);
          found = true;
        }
      EXPECT_TRUE(found);
    }
  };
  check(*selection, "as set");
  // Level 3 is needed because files without marks, and file dates, are not written at level 0. The
  // dates must keep their fractions on the way: 23:59:59.999 rounded up to a full second would
  // fall on the next day and change the answer.
  auto reread = ReadSelection(SelectionXml(*selection, 3));
  EXPECT_EQ(reread->TimeSpanType(), tsBetween);
  check(*reread, "after a reload");
}

// Names above U+FFFF, names that are not UTF-8, masks and every kind of
// node, at the two levels stored files and runs use.
TEST(SelectionXml, WriteReadWriteIsTheIdentity) {
  auto selection = Empty();
  // Set by hand because a selection that was read from an empty element has both switched off.
  selection->SetSearchArchives(true);
  selection->SetSearchBinary(true);
  TFSDrive* root = selection->AddDrive("/");
  // A drive name may be a whole path, here with a space and a character above U+FFFF.
  TFSDrive* home = selection->AddDrive("/home/\xF0\x9F\x98\x80 mount");
  root->SetExists(true);
  home->SetExists(true);
  // The hex bytes do not form valid UTF-8, so the name can't pass through a conversion to text and
  // back; it has to return byte for byte.
  TFSFolder* odd = Folder(*root, "caf\xE9-\xFF\xFE");  // Latin-1 bytes
  odd->SetMarks(true, false);
  odd->SetRecurseMasks(true);
  // These masks hold characters that need escaping and one above U+FFFF, so they test the
  // attribute text in both ways.
  odd->SetMasks(u"*.\U0001F600;<a>", u"\"q\"", false);
  File(*odd, "\xF0\x9F\x8E\xB5 song.txt")->SetMarks(true, false);
  // An explicitly unmarked file is written at level 0 as well, while plain.txt, with no mark, is
  // not.
  File(*odd, "\x80\x81.bin")->SetMarks(false, true);
  File(*odd, "plain.txt");
  TFSArchive* pack = odd->AddArchive(std::make_unique<TFSArchive>(odd, "pack.zip", akZip));
  pack->SetExists(true);
  // Folders inside an archive have a class of their own. The four bytes after the d are U+10000,
  // the first character above U+FFFF.
  auto* docs = pack->AddFolder(std::make_unique<TFSArchiveFolder>(pack, "d\xF0\x90\x80\x80"));
  docs->SetExists(true);
  File(*docs, "a.txt")->SetMarks(true, false);
  // A document inside a folder inside a zip, so the reader has to nest archives and keep the kind
  // of each.
  TFSArchive* doc = docs->AddArchive(std::make_unique<TFSArchive>(docs, "r.docx", akDocument));
  doc->SetExists(true);
  doc->SetMarks(true, false);
  Folder(*home, "x")->SetMarks(false, true);
  // AddFolder hands back the base type; the node was created as a server on the next line, so the
  // cast needs no check.
  auto* server = static_cast<TFSNetServer*>(selection->Network()->AddFolder(
      std::make_unique<TFSNetServer>(selection->Network(), "//srv")));
  server->SetExists(true);
  // A share is a drive node placed under a server.
  TFSFolder* share = server->AddFolder(std::make_unique<TFSDrive>(server, "share"));
  share->SetExists(true);
  File(*share, "n.txt")->SetMarks(true, false);
  // The sums written at level 3 must be current before the first write. The copy that is read back
  // gets no such call here, so equal output at level 3 shows that reading works them out as well.
  selection->UpdateIncluded();
  for (int level : {0, 3}) {
    SCOPED_TRACE(level);
    const std::string first = SelectionXml(*selection, level);
    const std::string second = SelectionXml(*ReadSelection(first), level);
    EXPECT_EQ(second, first);
    // Equal texts alone would not show that the server and the document were written at all, so
    // both are looked for.
    EXPECT_NE(first.find("<server name=\"//srv\""), std::string::npos);
    EXPECT_NE(first.find("kind=\"document\" includeddocument=\"1\""), std::string::npos);
  }
  auto read = ReadSelection(SelectionXml(*selection, 0));
  // Servers and shares come back as the network's own node classes.
  ASSERT_EQ(read->Network()->FolderCount(), 1);
  TFSFolder* readServer = read->Network()->Folders(0);
  EXPECT_NE(dynamic_cast<TFSNetServer*>(readServer), nullptr);
  ASSERT_EQ(readServer->FolderCount(), 1);
  EXPECT_NE(dynamic_cast<TFSDrive*>(readServer->Folders(0)), nullptr);
  // The full network path must lead through the server and the share to the same node that a
  // search by name finds.
  EXPECT_EQ(read->FindItem("//srv/share/n.txt", false, false, false), FileNamed(*readServer->Folders(0), "n.txt"));
  TFSFolder* readOdd = read->Root()->Folders(0);
  EXPECT_EQ(readOdd->Name(), "caf\xE9-\xFF\xFE");
  EXPECT_EQ(readOdd->IncludeMasks(), u"*.\U0001F600;<a>");
  ASSERT_NE(FileNamed(*readOdd, "\x80\x81.bin"), nullptr);
  EXPECT_TRUE(FileNamed(*readOdd, "\x80\x81.bin")->Unmarked());
  ASSERT_NE(FileNamed(*readOdd, "\xF0\x9F\x8E\xB5 song.txt"), nullptr);
  // Three files were added to this folder, but level 0 drops plain.txt, which has no mark.
  EXPECT_EQ(readOdd->FileCount(), 2);
  EXPECT_EQ(read->Drives(1)->Name(), "/home/\xF0\x9F\x98\x80 mount");
  // Neither the zip nor this folder is marked; they are written because marked nodes lie below
  // them, and the folder must come back as an archive folder and not as a plain one.
  EXPECT_TRUE(dynamic_cast<TFSArchiveFolder*>(readOdd->Archives(0)->Folders(0)));
  EXPECT_EQ(readOdd->Archives(0)->Folders(0)->Archives(0)->Kind(), akDocument);
  EXPECT_TRUE(read->SearchBinary());
}

TEST(SelectionXml, DetailedElementsKeepDatesAndSizesButExistAgain) {
  // The details from a level 3 document are accepted, but they are not all taken at their word:
  // the checks below tell apart what is kept and what is set anew.
  auto read = ReadSelection(
      "<fileselection><drive name='/' exists='0'><file name='a' exists='0' "
      "filedate='2017-03-15T14:35:00' filesize='77' included='1'/></drive></fileselection>");
  const TFSFile& file = *read->Root()->Files(0);
  // The stored 0 is read without an error, yet the file and its drive come back as existing.
  EXPECT_TRUE(file.Exists());
  EXPECT_TRUE(read->Root()->Exists());
  EXPECT_EQ(file.FileSize(), 77);
  EXPECT_EQ(file.FileDate(), EncodeDateTime(2017, 3, 15, 14, 35, 0, 0));
  EXPECT_FALSE(file.Included());  // recomputed: nothing marks it
}

TEST(SelectionXml, ChildrenOutOfOrderAreSortedAndEmptyDrivesReadBack) {
  // Drives, files and folders are stored here in the wrong order, and the second folder has a
  // separate end tag where the first closes itself.
  auto read = ReadSelection(
      "<fileselection><drive name='/home' marked='1'/><drive name='/'>"
      "<file name='b'/><file name='a'/><folder name='z'/><folder name='Y'></folder></drive>"
      "</fileselection>");
  ASSERT_EQ(read->DriveCount(), 2);
  EXPECT_EQ(read->Drives(0)->Name(), "/");
  // The mark was stored on /home, the first element, and must move with it to second place.
  EXPECT_TRUE(read->Drives(1)->Marked());
  TFSDrive& root = *read->Drives(0);
  EXPECT_EQ(root.Files(0)->Name(), "a");
  // Y comes before z with or without regard to case.
  EXPECT_EQ(root.Folders(0)->Name(), "Y");
  // Looking up a child by name must still find it after the sorting.
  EXPECT_NE(root.FindOrCreateChild("b", true, false, false), nullptr);
}

TEST(SelectionXml, ReaderMessages) {
  // A document and the exact message expected for it. A drive reports itself as FSFolder, and an
  // empty name is treated like a missing one.
  struct Case {
    const char* Xml;
    const char* Message;
  };
  const Case cases[] = {
      {"<fileselection colour='1'/>",
       "\"colour\" is not a valid attribute for an element of type \"FileSelection\""},
      {"<fileselection><folder name='a'/></fileselection>",
       "\"folder\" is not a child element for an element of type \"FileSelection\""},
      {"<fileselection><network><drive name='/'/></network></fileselection>",
       "\"drive\" is not a child element for an element of type \"FSNetwork\""},
      {"<fileselection><network exists='1'/></fileselection>",
       "\"exists\" is not a valid attribute for an element of type \"FSNetwork\""},
      {"<fileselection><network><server name='//s'></drive></network></fileselection>",
       "Opening tag \"server\" does not correspond with closing tag \"drive\""},
      {"<fileselection><network><server name='//s'></server></drive></fileselection>",
       "Opening tag \"network\" does not correspond with closing tag \"drive\""},
      {"<fileselection><network><server marked='1'/></network></fileselection>",
       "\"marked\" is not a valid attribute for an element of type \"FSNetServer\""},
      {"<fileselection><network><server/></network></fileselection>",
       "Missing required attribute name for an element of type \"FSNetServer\""},
      {"<fileselection><network><server name='//s'><folder name='a'/></server></network>"
       "</fileselection>",
       "\"folder\" is not a child element for an element of type \"FSNetServer\""},
      {"<fileselection><drive name='/' size='1'/></fileselection>",
       "\"size\" is not a valid attribute for an element of type \"FSFolder\""},
      {"<fileselection><drive marked='1'/></fileselection>",
       "Missing required attribute name for an element of type \"FSFolder\""},
      {"<fileselection><drive name=''/></fileselection>",
       "Missing required attribute name for an element of type \"FSFolder\""},
      {"<fileselection><drive name='/'><drive name='a'/></drive></fileselection>",
       "\"drive\" is not a child element for an element of type \"FSFolder\""},
      {"<fileselection><drive name='/'><folder name='a'></file></drive></fileselection>",
       "Opening tag \"folder\" does not correspond with closing tag \"file\""},
      {"<fileselection><drive name='/'></folder></fileselection>",
       "Opening tag \"drive\" does not correspond with closing tag \"folder\""},
      {"<fileselection><drive name='/'><archive name='p.zip'><folder name='d' kind='x'/>"
       "</archive></drive></fileselection>",
       "\"kind\" is not a valid attribute for an element of type \"FSArchiveFolder\""},
      {"<fileselection><drive name='/'><archive name='p.zip'><server/></archive></drive>"
       "</fileselection>",
       "\"server\" is not a child element for an element of type \"FSArchive\""},
      {"<fileselection><drive name='/'><archive name='p.zip' filesize='1'/></drive></fileselection>",
       "\"filesize\" is not a valid attribute for an element of type \"FSArchive\""},
      {"<fileselection><drive name='/'><archive kind='document'/></drive></fileselection>",
       "Missing required attribute name for an element of type \"FSArchive\""},
      {"<fileselection><drive name='/'><file name='a' recursemasks='1'/></drive></fileselection>",
       "\"recursemasks\" is not a valid attribute for an element of type \"FSFile\""},
      {"<fileselection><drive name='/'><file marked='1'/></drive></fileselection>",
       "Missing required attribute name for an element of type \"FSFile\""},
      {"<fileselection><drive name='/'><file name='a'>text</file></drive></fileselection>",
       "Elements of type \"FSFile\" must be empty"},
      {"<fileselection><drive name='/'><file name='a'><file name='b'/></file></drive>"
       "</fileselection>",
       "Elements of type \"FSFile\" must be empty"},
      // Names from a file must not lead outside their folder.
      {"<fileselection><drive name='/'><file name='..'/></drive></fileselection>",
       "\"..\" is not a valid value for type \"FSFile\""},
      {"<fileselection><drive name='/'><folder name='a/../..'/></drive></fileselection>",
       "\"a/../..\" is not a valid value for type \"FSFolder\""},
      {"<fileselection><drive name='/'><archive name='.'/></drive></fileselection>",
       "\".\" is not a valid value for type \"FSArchive\""},
      {"<fileselection><drive name='home'/></fileselection>",
       "\"home\" is not a valid value for type \"FSFolder\""},
      {"<fileselection><drive name='//srv/share'/></fileselection>",
       "\"//srv/share\" is not a valid value for type \"FSFolder\""},
      {"<fileselection><drive name='/mnt/../etc'/></fileselection>",
       "\"/mnt/../etc\" is not a valid value for type \"FSFolder\""},
      {"<fileselection><drive name='/'/><drive name='/'/></fileselection>",
       "The drive \"/\" is stored twice"},
      {"<fileselection><drive name='/'><file name='a'/><file name='a'/></drive></fileselection>",
       "\"a\" is stored twice in one folder"},
  };
  // Every case is read from scratch and the whole message is compared, so a change in wording
  // shows up here too.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Xml);
    EXPECT_EQ(XmlError([&] { ReadSelection(c.Xml); }), c.Message);
  }
  // A number with a letter after it is refused with a conversion error, and the 3 in front of it
  // is not used.
  EXPECT_THROW(ReadSelection("<fileselection timespan='days' timespanlength='3x'/>"), EConvertError);
  // The helper returns "(no error)" when nothing was thrown, so these two checks ask for some
  // error and leave its wording open.
  EXPECT_NE(XmlError([&] { ReadSelection("<fileselection timespan='fortnights'/>"); }), "(no error)");
  EXPECT_NE(XmlError([&] { ReadSelection("<fileselection timespanstart='yesterday'/>"); }),
            "(no error)");
}

TEST(SelectionXml, ArchiveKindIgnoresCaseAndAnythingElseIsAZip) {
  // The unknown kind is no error, unlike an unknown time span; the archive is kept and read as a
  // zip.
  auto read = ReadSelection(
      "<fileselection><drive name='/'><archive name='a.zip' kind='DOCUMENT' "
      "resultsrole='target'/><archive name='b.zip' kind='spreadsheet'/>"
      "</drive></fileselection>");
  const TFSDrive& root = *read->Root();
  EXPECT_EQ(root.Archives(0)->Kind(), akDocument);
  // The role is stored as a word and has to reach the archive node, not just file nodes.
  EXPECT_EQ(root.Archives(0)->ResultsRole(), frTarget);
  EXPECT_EQ(root.Archives(1)->Kind(), akZip);
}

}  // namespace
}  // namespace scandroft
