// Usage texts and the overwrite confirmation.
#include "common/dialogue.hpp"

#include "host/ascii.hpp"

namespace common {

// Prints multi-line texts and settles whether an existing output may be replaced. The overloads
// taking a file open it as the existence test, then leave the question to the console version;
// outcome_of() turns a result other than proceed into the end of the run.
void write_lines(Console& console, std::span<const std::string_view> lines) {
    for (std::string_view line : lines) console.write_line(line);
}

Overwrite confirm_overwrite(Console& console) {
    console.write_text("WARNING: Output file already exists. ");
    while (true) {
        console.write_text("Overwrite? [Y]es, [N]o: ");
        auto answer = console.read_answer();
        // The end of input has to leave the loop here, as another round would find no answer
        // either.
        if (!answer) return Overwrite::no_answer;
        char c = ascii::to_upper(*answer);
        if (c == 'Y') return Overwrite::proceed;
        if (c == 'N') return Overwrite::declined;
    }
}

Outcome outcome_of(Overwrite declined_or_unanswered, const FileName& name) {
    // Everything but declined is reported as refused, so a caller must not pass proceed.
    if (declined_or_unanswered == Overwrite::declined) return Outcome::completed();
    return Outcome::refused(name.typed + ": exists, and standard input ended before an answer; left as it was" +
                            " (--yes replaces it)");
}

Outcome completed_writing(const FileName& name, const PendingFailure& pending) {
    Outcome outcome = Outcome::completed();
    if (auto warning = written_name_warning(name); warning && !pending.file_failure()) outcome.tell(*warning);
    return outcome;
}

namespace {

Overwrite asked_if(bool exists, Console& console, Overwriting overwriting) {
    // The file has already been opened when this runs, so --yes skips only the question, not the
    // existence test.
    return exists && overwriting == Overwriting::ask ? confirm_overwrite(console) : Overwrite::proceed;
}

}  // namespace

Overwrite confirm_overwrite(Console& console, TextFile& output, const FileName& name, Overwriting overwriting) {
    return asked_if(!failed(output.open_for_reading(name)), console, overwriting);
}

Overwrite confirm_overwrite(Console& console, BlockFile& output, const FileName& name, Overwriting overwriting) {
    return asked_if(!failed(output.open(name, Access::read_write)), console, overwriting);
}

}  // namespace common
