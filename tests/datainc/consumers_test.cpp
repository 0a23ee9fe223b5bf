// DATA2SRC's include files checked by what uses them: nasm assembles the
// assembly style, Free Pascal in Turbo Pascal mode compiles the Turbo
// Pascal style as a typed constant. Either must give back the source's
// bytes, padded with zeros to the element size.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/consumers.hpp"
#include "tests/support/tool_test.hpp"

namespace {

using tool_test::ScratchDir;
using tool_test::ToolCase;

const std::string program = DATA2SRC;

// Not a multiple of 2 or 4, so the last word and doubleword are short.
constexpr std::size_t source_length = 1001;

struct ElementRow {
    std::string name;
    std::string command;
    std::size_t element_bytes;
    std::string pascal_type;  // the element type of the Pascal constant
};

std::string padded(std::string bytes, std::size_t element_bytes) {
    while (bytes.size() % element_bytes != 0) bytes += '\0';
    return bytes;
}

// Converts a random source into out.inc in `dir`; gives the source.
std::string convert(const ScratchDir& dir, const std::string& command, unsigned seed) {
    const std::string source = tool_test::random_bytes(source_length, seed);
    tool_test::write_file(dir / "data.bin", source);
    ToolCase run{command + " of " + std::to_string(source_length) + " bytes", {command, "data.bin", "out.inc"}, "", ""};
    EXPECT_TRUE(tool_test::matches(run, tool_test::run_tool(program, run, dir.path())));
    return source;
}

TEST(Data2srcConsumers, NasmAssemblesTheAssemblyStyleBackIntoTheSource) {
    const std::vector<ElementRow> rows = {
        {"bytes", "-ab", 1, ""}, {"words", "-aw", 2, ""}, {"doublewords", "-ad", 4, ""}};
    for (const ElementRow& row : rows) {
        SCOPED_TRACE(row.name);
        ScratchDir dir;
        const std::string source = convert(dir, row.command, 21);
        const std::string assembled = tool_test::assemble(dir.path(), "%include \"out.inc\"\n");
        EXPECT_EQ(assembled.size(), padded(source, row.element_bytes).size());
        EXPECT_TRUE(assembled == padded(source, row.element_bytes)) << row.command << ": nasm gave other bytes";
    }
}

TEST(Data2srcConsumers, FreePascalCompilesTheTurboPascalStyleBackIntoTheSource) {
    const std::vector<ElementRow> rows = {
        {"bytes", "-pb", 1, "byte"}, {"words", "-pw", 2, "word"}, {"doublewords", "-pd", 4, "longint"}};
    for (const ElementRow& row : rows) {
        SCOPED_TRACE(row.name);
        ScratchDir dir;
        const std::string source = convert(dir, row.command, 22);
        const std::size_t count = (source.size() + row.element_bytes - 1) / row.element_bytes;
        // The constant's memory image goes to a file as it is: the host is
        // little-endian like the source.
        const std::string consumer =
            "program consumer;\n"
            "const data: array[0.." + std::to_string(count - 1) + "] of " + row.pascal_type + " = (\n"
            "{$I out.inc}\n"
            ");\n"
            "var f: file;\n"
            "begin\n"
            "  Assign(f, 'image.bin');\n"
            "  Rewrite(f, 1);\n"
            "  BlockWrite(f, data, SizeOf(data));\n"
            "  Close(f);\n"
            "end.\n";
        tool_test::run_pascal(dir.path(), consumer);
        const std::string image = tool_test::read_file(dir / "image.bin");
        EXPECT_EQ(image.size(), padded(source, row.element_bytes).size());
        EXPECT_TRUE(image == padded(source, row.element_bytes)) << row.command << ": the constant holds other bytes";
    }
}

}  // namespace
