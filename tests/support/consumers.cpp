// nasm and Free Pascal as consumers of the include files.
#include "tests/support/consumers.hpp"

#include <gtest/gtest.h>

#include "tests/support/tool_test.hpp"

namespace tool_test {
namespace {

// Single quotes make the shell take blanks and dollar signs in a path literally.
std::string quoted(const std::filesystem::path& path) {
    std::string text(1, '\'');
    text += path.string();
    text += '\'';
    return text;
}

}  // namespace

std::string assemble(const std::filesystem::path& dir, const std::string& source) {
    // A non-fatal check, since the fatal ASSERT macros cannot be used in a function that returns a
    // value; the steps below still run after it fails.
    EXPECT_STRNE(NASM_EXECUTABLE, "") << "nasm was not found when the tests were configured";
    write_file(dir / "consumer.asm", source);
    // Changing directory first lets relative %include names resolve in `dir` and puts consumer.bin
    // there.
    shell("cd " + quoted(dir) + " && " + quoted(NASM_EXECUTABLE) + " -f bin -o consumer.bin consumer.asm");
    return read_file(dir / "consumer.bin");
}

std::string run_pascal(const std::filesystem::path& dir, const std::string& program) {
    EXPECT_STRNE(FPC_EXECUTABLE, "") << "fpc was not found when the tests were configured";
    write_file(dir / "consumer.pas", program);
    // The name given with -o is the one that the next command runs.
    shell("cd " + quoted(dir) + " && " + quoted(FPC_EXECUTABLE) + " -Mtp -v0 -oconsumer consumer.pas");
    shell("cd " + quoted(dir) + " && ./consumer > consumer.out");
    return read_file(dir / "consumer.out");
}

std::string ilbm_by_writer(const std::filesystem::path& dir, const std::string& ppm, int planes,
                           const std::string& options) {
    EXPECT_STRNE(PPMTOILBM_EXECUTABLE, "") << "ppmtoilbm (netpbm) was not found when the tests were configured";
    write_file(dir / "writer.ppm", ppm);
    // 24 planes select -24force; any other count is passed on, so 5 gives " -fixplanes 5".
    std::string depth = planes == 24 ? " -24force" : " -fixplanes " + std::to_string(planes);
    // The options stay unquoted so that the shell splits "-camg 0" into two arguments.
    shell("cd " + quoted(dir) + " && { " + quoted(PPMTOILBM_EXECUTABLE) + depth + " " + options +
          " writer.ppm > writer.lbm; }");
    // Read before the removals below, which leave neither file behind in `dir`.
    std::string picture = read_file(dir / "writer.lbm");
    std::filesystem::remove(dir / "writer.ppm");
    std::filesystem::remove(dir / "writer.lbm");
    return picture;
}

}  // namespace tool_test
