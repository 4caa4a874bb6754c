// doc2text [--twice] FILE
// doc2text --properties FILE
// doc2text --output text|rtf|html [--macros] FILE
// doc2text --subtexts FILE
// doc2text --macros FILE
//
// Prints the converter's kind of FILE and the text it makes of it (UTF-8),
// or its error; what the reader passed over goes to standard error as
// "notice: …". --twice converts a second time and tells whether that came
// from the cache. --properties prints the document properties of a Word or
// Excel file instead, one "Name: value" line each. --output prints what the
// Word, WordPerfect or Write reader makes of its document in that kind
// (plain text as the converter has it, RTF or HTML, each with its header
// and footer); --macros adds the listing of a Word file's macro modules.
// --macros alone prints only the listing of the macro modules of a Word
// file or a workbook (nothing when it has none).
// --subtexts prints the stories of a Word file besides its main text
// (footnotes, headers, annotations, endnotes, text boxes, header text
// boxes): per story a line "NAME:", then its lines, each indented by two
// spaces. Exit status: 0
// converted or not a document, 1 the conversion failed, 2 bad command line.
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "conversion/convert_errors.h"
#include "conversion/cfb/compound_file.h"
#include "conversion/converter.h"
#include "conversion/readers/word_document.h"
#include "conversion/readers/wordperfect_file.h"
#include "conversion/readers/write_file.h"
#include "conversion/sheets/excel_file.h"
#include "foundations/editdata/editor_data.h"
#include "foundations/foundations.h"
#include "platform/strings.h"

using namespace scandroft;

namespace {

// The name the tool was started under ("scandroft-doc2text" when installed).
const char* programName = "doc2text";

int Usage() {
  std::fprintf(stderr,
               "usage: %s [--twice | --properties | --subtexts | --macros | --output text|rtf|html "
               "[--macros]] FILE\n",
               programName);
  return 2;
}

// The reader of a word-processor document; nullptr for other kinds.
std::unique_ptr<TMSWBaseDocument> DocumentReader(TConverterKind kind, bool macros) {
  switch (kind) {
    case ckWord: {
      auto word = std::make_unique<TMSWordDocument>();
      word->ListMacros = macros;
      return word;
    }
    case ckWordPerfect: return std::make_unique<TWordPerfectFile>();
    case ckWrite: return std::make_unique<TWRIFile>();
    default: return nullptr;
  }
}

int PrintOutput(const std::string& file, TConverterKind kind, TTextFormating formating,
                bool macros) {
  std::unique_ptr<TMSWBaseDocument> reader = DocumentReader(kind, macros);
  if (!reader || (macros && kind != ckWord)) {
    std::fputs(macros ? "error: only Word documents have macros\n"
                      : "error: only Word, WordPerfect and Write documents have the output kinds\n",
               stderr);
    return 1;
  }
  try {
    reader->TextFormating = formating;
    reader->LoadFromFile(file);
    if (reader->IsPasswordProtected()) throw EConvertPassword();
    // Word lines carry their own breaks; the plain text of the others ends
    // each line as the converter does.
    const bool breakAfterLines = kind != ckWord && formating == tfText;
    WideString text;
    for (int i = 0; i < reader->Lines().Count(); ++i) {
      text += reader->Lines().Get(i);
      if (breakAfterLines) text += u"\r\n";
    }
    const std::string utf8 = WideToUtf8(text);
    std::fwrite(utf8.data(), 1, utf8.size(), stdout);
    return 0;
  } catch (const std::exception& e) {
    std::fflush(stdout);
    std::fprintf(stderr, "error: %s\n", e.what());
    return 1;
  }
}

int PrintSubTexts(const std::string& file, TConverterKind kind) {
  if (kind != ckWord) {
    std::fputs("error: only Word documents have sub-texts\n", stderr);
    return 1;
  }
  try {
    TMSWordDocument reader;
    reader.LoadFromFile(file);
    if (reader.IsPasswordProtected()) throw EConvertPassword();
    std::string out;
    for (int i = 0; i < kWordSubTextCount; ++i) {
      const auto which = static_cast<TWordSubText>(i);
      out += std::string(WordSubTextName(which)) + ":\n";
      const TWideStrings& lines = reader.SubText(which);
      for (int line = 0; line < lines.Count(); ++line) out += "  " + WideToUtf8(lines.Get(line)) + "\n";
    }
    std::fwrite(out.data(), 1, out.size(), stdout);
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "error: %s\n", e.what());
    return 1;
  }
}

int PrintMacros(const std::string& file, TConverterKind kind) {
  try {
    WideString listing;
    if (kind == ckWord) {
      TMSWordDocument reader;
      reader.ListMacros = true;
      reader.OnAfterText = [&listing](TMSWBaseDocument&, TMSWTextKind textKind, const WideString& text) {
        if (textKind == tkMacros) listing = text;
      };
      reader.LoadFromFile(file);
      if (reader.IsPasswordProtected()) throw EConvertPassword();
    } else if (kind == ckExcel) {
      TMSExcel reader;
      reader.ParseVBA = true;
      try {
        reader.LoadFromFile(file);
      } catch (const std::exception&) {
        if (reader.PasswordProtected()) throw EConvertPassword();
        throw;
      }
      listing = reader.MacroListing();
    } else {
      std::fputs("error: only Word documents and Excel workbooks have macros\n", stderr);
      return 1;
    }
    const std::string utf8 = WideToUtf8(listing);
    std::fwrite(utf8.data(), 1, utf8.size(), stdout);
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "error: %s\n", e.what());
    return 1;
  }
}

int PrintProperties(const std::string& file, TConverterKind kind) {
  try {
    WideString text;
    if (kind == ckWord) {
      TMSWordDocument reader;
      reader.LoadFromFile(file);
      text = reader.SummaryInformation().Text();
    } else if (kind == ckExcel) {
      // The properties alone: a workbook whose cells cannot be read still
      // has them.
      std::unique_ptr<TCompoundFile> compound = TCompoundFile::Open(file);
      TQDISummaryInformation properties;
      properties.ReadFrom(*compound);
      text = properties.Text();
    } else {
      std::fputs("error: only Word and Excel files have document properties\n", stderr);
      return 1;
    }
    const std::string utf8 = WideToUtf8(text);
    std::fwrite(utf8.data(), 1, utf8.size(), stdout);
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "error: %s\n", e.what());
    return 1;
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 0 && argv[0][0]) {
    const char* slash = std::strrchr(argv[0], '/');
    programName = slash ? slash + 1 : argv[0];
  }
  InitFoundations();
  bool twice = false, properties = false, output = false, macros = false, subtexts = false;
  TTextFormating formating = tfText;
  std::string file;
  for (int i = 1; i < argc; ++i) {
    const bool first = file.empty() && !twice && !properties && !output && !subtexts && !macros;
    if (std::strcmp(argv[i], "--twice") == 0 && first) {
      twice = true;
    } else if (std::strcmp(argv[i], "--properties") == 0 && first) {
      properties = true;
    } else if (std::strcmp(argv[i], "--subtexts") == 0 && first) {
      subtexts = true;
    } else if (std::strcmp(argv[i], "--output") == 0 && first && i + 1 < argc) {
      output = true;
      const std::string kind = argv[++i];
      if (kind == "rtf") {
        formating = tfRTF;
      } else if (kind == "html") {
        formating = tfHTML;
      } else if (kind != "text") {
        return Usage();
      }
    } else if (std::strcmp(argv[i], "--macros") == 0 && (output || first) && !macros && file.empty()) {
      macros = true;
    } else if (file.empty() && (argv[i][0] != '-' || std::strcmp(argv[i], "-") == 0)) {
      file = argv[i];
    } else {
      return Usage();
    }
  }
  if (file.empty()) return Usage();

  TScandroftConverter converter;
  const TConverterKind kind = TScandroftConverter::ConverterKind(file);
  if (properties) return PrintProperties(file, kind);
  if (subtexts) return PrintSubTexts(file, kind);
  if (output) return PrintOutput(file, kind, formating, macros);
  if (macros) return PrintMacros(file, kind);
  std::printf("kind %d (%s)\n", kind, std::string(ConverterKindName(kind)).c_str());
  try {
    TConvertNotices notices;
    TConvertOptions options;
    options.Notices = &notices;
    std::unique_ptr<TVXEditorData> data = converter.Convert(file, kind, nullptr, options);
    for (const std::string& notice : notices) std::fprintf(stderr, "notice: %s\n", notice.c_str());
    if (!data) {
      std::puts("not converted: read as an ordinary file");
      return 0;
    }
    WideString text;
    data->GetAllText(text);
    const std::string utf8 = WideToUtf8(text);
    std::fwrite(utf8.data(), 1, utf8.size(), stdout);
    if (twice) {
      const std::int64_t before = converter.ConversionCount();
      data = converter.Convert(file, kind);
      std::printf("%ssecond conversion: %s\n", utf8.empty() || utf8.back() == '\n' ? "" : "\n",
                  converter.ConversionCount() == before ? "from the cache" : "converted again");
    }
    return 0;
  } catch (const EConvertPassword& e) {
    std::fflush(stdout);
    std::fprintf(stderr, "password-protected: %s\n", e.what());
  } catch (const std::exception& e) {
    std::fflush(stdout);
    std::fprintf(stderr, "error: %s\n", e.what());
  }
  return 1;
}
