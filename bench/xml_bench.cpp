// Writing and reading stored XML: a results-like document of many elements
// with attributes, text and hexadecimal data, written to memory and read
// back through the pull reader.
#include <benchmark/benchmark.h>

#include <string>

#include "foundations/xml_reader/xml_reader.h"
#include "foundations/xml_writer/xml_writer.h"
#include "platform/streams.h"

using namespace scandroft;

namespace {

// About 170 bytes per result; Count results.
void WriteDocument(TStream& stream, int count) {
  TVXXMLWriter w(stream, true);
  w.WriteHeader();
  w.OpenElement("mxr:scandroft");
  w.OpenElement("results");
  const std::u16string line = u"Some matched line of text with <angle> & \"quotes\" \u00E9\u20AC";
  const std::string bytes(16, '\x5A');
  for (int i = 0; i < count; ++i) {
    w.OpenElement("result");
    w.WriteRawAttribute("position", std::to_string(i * 97));
    w.WriteBoolAttribute("selected", i % 2 == 0);
    w.WriteElement("text", line);
    w.WriteHexElement("bytes", bytes);
    w.CloseElement("result");
  }
  w.CloseElement("results");
  w.CloseElement("mxr:scandroft");
  w.Flush();
}

void BM_Write(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  for (auto _ : state) {
    TMemoryStream s;
    WriteDocument(s, count);
    state.SetBytesProcessed(state.bytes_processed() + s.Size());
  }
}
BENCHMARK(BM_Write)->Arg(100000);

void BM_Read(benchmark::State& state) {
  TMemoryStream doc;
  WriteDocument(doc, static_cast<int>(state.range(0)));
  for (auto _ : state) {
    doc.SetPosition(0);
    TVXXMLReader r(doc);
    r.ReadHeader();
    r.NextElement();
    r.NextElement();
    WideString text;
    AnsiString hex;
    while (r.NextElement()) {
      while (r.NextAttribute()) {
      }
      r.NextElement();
      r.ReadElementText("text", text);
      r.NextElement();
      r.ReadElementHex("bytes", hex);
      r.NextElement();
    }
    state.SetBytesProcessed(state.bytes_processed() + doc.Size());
  }
}
BENCHMARK(BM_Read)->Arg(100000);

// One text element of several megabytes: the token buffer must grow
// geometrically, not in fixed steps.
void BM_ReadLongText(benchmark::State& state) {
  TMemoryStream doc;
  {
    TVXXMLWriter w(doc, false);
    w.WriteElement("t", std::u16string(static_cast<std::size_t>(state.range(0)), u'x'));
    w.Flush();
  }
  for (auto _ : state) {
    doc.SetPosition(0);
    TVXXMLReader r(doc);
    r.NextElement();
    WideString text;
    r.ReadElementText("t", text);
    benchmark::DoNotOptimize(text.data());
    state.SetBytesProcessed(state.bytes_processed() + doc.Size());
  }
}
BENCHMARK(BM_ReadLongText)->Arg(1 << 20)->Arg(8 << 20);

}  // namespace
