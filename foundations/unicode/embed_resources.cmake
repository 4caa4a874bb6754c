# Writes OUTPUT: a C++ source holding the files given in INPUTS (a ;-list of
# paths) as byte arrays, looked up by their base name through
# FindUnicodeResource().  Run with cmake -P at build time.
set(names "")
set(body "")
foreach(path IN LISTS INPUTS)
  get_filename_component(name "${path}" NAME_WE)
  file(READ "${path}" hex HEX)
  string(LENGTH "${hex}" hexlen)
  math(EXPR size "${hexlen} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  string(REGEX REPLACE "((0x..,){24})" "\\1\n" bytes "${bytes}")
  string(APPEND body "const unsigned char k${name}[${size} + 1] = {\n${bytes}0};\n\n")
  string(APPEND names "    {\"${name}\", k${name}, ${size}},\n")
endforeach()
file(WRITE "${OUTPUT}.tmp"
"// Generated at build time from foundations/unicode/data; do not edit.
#include \"foundations/unicode/resources.h\"

namespace scandroft {
namespace {

${body}const TUnicodeResource kResources[] = {
${names}};

}  // namespace

std::span<const std::uint8_t> FindUnicodeResource(std::string_view name) {
  for (const TUnicodeResource& r : kResources) {
    if (name == r.Name) return {r.Data, r.Size};
  }
  return {};
}

}  // namespace scandroft
")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
