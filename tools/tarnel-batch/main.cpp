// main.cpp: tarnel-batch, the batch runs of Tarnel without a window.
//
//   tarnel-batch [--stats] [--fail-on-error] [--junit FILE] [--json FILE]
//                BATCHFILE LOGFILE
//       runs the batch file as "Execute batch file..." does and writes the log
//   tarnel-batch --variation NAME [--yes] [--stats] [--fail-on-error] BATCHFILE
//       looks up the variation and shows it as "Get Variation..." does; runs
//       it on OK (--yes, or the answer on a terminal)
//   tarnel-batch --check BATCHFILE
//       lists the lines as a run reads them, and runs nothing
//
// Message boxes go to standard output, one block each; --stats writes the
// requests' statistics to standard error after the run, --junit and --json
// a report to a file. Exit status: 0 when
// the run ended, 1 when the batch file could not be loaded, the log not
// created or not written in full, or the variation not found (said on
// standard error with the file's path and the reason), 2 for a usage
// error, 3 (with --fail-on-error) when the run ended and one of its requests
// returned another code than its comment expects ("RC = N", else 0) or one
// of its lines could not be read.
#include "batch/batch.h"
#include "batch/result_log.h"
#include "buffers/buffers.h"
#include "platform/kernel/codepage.h"
#include "platform/kernel/file_paths.h"
#include "state/request_state.h"
#include "tarnel_version.h"
#include "tools/common/flag_values.h"
#include "tools/common/help_text.h"
#include "tools/tarnel-batch/check_listing.h"
#include "tools/tarnel-batch/file_reasons.h"
#include "tools/tarnel-batch/progress_line.h"
#include "tools/tarnel-batch/run_reports.h"
#include "tools/tarnel-batch/run_results.h"
#include "tools/tarnel-batch/run_stats.h"
#include "tools/tarnel-batch/terminal_answers.h"

#include <CLI/CLI.hpp>

#include <cerrno>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

constexpr int kUsageError = 2;
constexpr int kRequestFailed = 3;

// The program's form of a command-line text (Windows-1252), refused when it
// does not fit or 1252 cannot hold it: a cut or altered name would name
// another file or variation.
bool To_Ansi(const std::string &utf8, size_t room, const char *what, std::string &ansi) {
    ansi = win16::Utf8ToAnsi(utf8);
    if (win16::AnsiToUtf8(ansi) != utf8) {
        std::fprintf(stderr,
                     "tarnel-batch: the %s \"%s\" holds characters that Windows-1252 "
                     "cannot represent\n",
                     what, utf8.c_str());
        return false;
    }
    if (ansi.size() > room) {
        std::fprintf(stderr, "tarnel-batch: the %s \"%s\" is longer than %zu characters\n", what,
                     utf8.c_str(), room);
        return false;
    }
    return true;
}

// A report's file, made before the run and written after it.
struct ReportFile {
    std::string path;
    std::FILE *stream = nullptr;

    bool Create(const std::string &name) {
        path = name;
        stream = std::fopen(name.c_str(), "w");
        if (stream == nullptr) {
            std::fprintf(stderr, "tarnel-batch: cannot create %s: %s\n", name.c_str(),
                         std::strerror(errno));
        }
        return stream != nullptr;
    }
    // Closes the file once `written`; false, said on standard error, when it
    // could not all be written.
    bool Finish(bool written) {
        const int error = errno;
        const bool closed = std::fclose(stream) == 0;
        stream = nullptr;
        if (written && closed) {
            return true;
        }
        std::fprintf(stderr, "tarnel-batch: cannot write %s: %s\n", path.c_str(),
                     std::strerror(written ? errno : error));
        return false;
    }
    // A report of a run that never came to its end is not left behind.
    ~ReportFile() {
        if (stream != nullptr) {
            std::fclose(stream);
            std::remove(path.c_str());
        }
    }
};

// The local time, as a JUnit report's timestamp has it.
std::string Local_Time_Now() {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &tm);
    return text;
}

} // namespace

int main(int argc, char **argv) {
    CLI::App app{"Runs Tarnel batch files without a window.\n"
                 "  tarnel-batch [--stats] [--fail-on-error] [--junit FILE] [--json FILE] "
                 "BATCHFILE LOGFILE\n"
                 "  tarnel-batch --variation NAME [--yes] [--stats] [--fail-on-error] BATCHFILE\n"
                 "  tarnel-batch --check BATCHFILE\n"
                 "Exit status: 0 when the run ended; 1 when the batch file could not be loaded, "
                 "the log or a report not created or not written in full, or the variation is "
                 "not in the file (each said on standard error, with the path and the reason); "
                 "2 for a usage error; 3 with --fail-on-error, when the run ended and a request "
                 "returned another code than its comment expects (0 when it states none), or a "
                 "line could not be read as a variation or a control command (each such line "
                 "named on standard error with its line number).",
                 "tarnel-batch"};
    std::string batchFile, logFile, variation;
    std::string ansiBatch, ansiLog, ansiVariation;
    bool yes = false, stats = false, failOnError = false;
    app.set_version_flag("--version", "tarnel-batch " TARNEL_VERSION);
    app.add_option("BATCHFILE", batchFile, "the batch file")->required();
    app.add_option("LOGFILE", logFile, "the result log (for a batch run)");
    auto *var = app.add_option("--variation", variation,
                               "look up, show and run the variation of this test id");
    bool check = false;
    auto *checkFlag = app.add_flag(
        "--check", check,
        "read BATCHFILE as a run would and run nothing: list each line with its line number, "
        "test id, command and parameters as read, and every line that would not run (passed "
        "over, or one that cannot be read, with why); exit 3 when a line cannot be read");
    checkFlag->excludes(var);
    app.add_flag("--yes", yes, "answer OK to the Run Variation box")->needs(var);
    app.add_flag("--stats", stats,
                 "after the run, write on standard error each command's count of requests and "
                 "failures, its time per request (p50, p99, max) and the run's total, then "
                 "\"FAILED TESTID: RC = N, expected M\" for each variation that failed");
    std::string junitFile, jsonFile;
    auto *junit = app.add_option("--junit", junitFile,
                                 "after the run, write a JUnit XML report to FILE: one testsuite "
                                 "for the batch file, one testcase per variation (its test id, "
                                 "its command as classname, its time), with a failure for each "
                                 "that got another code than it expects, and an error for each "
                                 "line that could not be read");
    junit->type_name("FILE");
    auto *json = app.add_option("--json", jsonFile,
                                "after the run, write the same report to "
                                "FILE as one JSON object");
    json->type_name("FILE");
    app.add_flag("--fail-on-error", failOnError,
                 "exit 3 when a request of the run returned another code than the one its "
                 "comment expects (\"RC = N\" anywhere in it, as the recorder writes it; 0 "
                 "when it states none), or a line "
                 "could not be read as a variation or a control command: an invalid command, "
                 "an empty line, a line that ends before its comment or a field that ends at "
                 "the line's end (the next line is then read as part of it)");
    try {
        tools::Refuse_Flag_Values(argc, argv, {"--stats", "--fail-on-error", "--check"});
        app.parse(argc, argv);
        if (var->count() > 0 && !logFile.empty()) {
            throw CLI::ValidationError("LOGFILE", "a variation writes no result log");
        }
        if (check && !logFile.empty()) {
            throw CLI::ValidationError("LOGFILE", "a check writes no result log");
        }
        if (var->count() == 0 && !check && logFile.empty()) {
            throw CLI::RequiredError("LOGFILE");
        }
        if (!To_Ansi(batchFile, FILE_NAME_SIZE - 1, "batch file name", ansiBatch) ||
            !To_Ansi(logFile, FILE_NAME_SIZE - 1, "log file name", ansiLog) ||
            !To_Ansi(variation, VARIATION_SIZE - 1, "variation name", ansiVariation)) {
            return kUsageError;
        }
        // Creating the log would replace the batch file before it is read.
        if (!ansiLog.empty() && win16::SameFile(ansiBatch, ansiLog)) {
            throw CLI::ValidationError("LOGFILE", "\"" + logFile + "\" is the batch file");
        }
        for (const std::string *report : {&junitFile, &jsonFile}) {
            const std::string ansi = win16::Utf8ToAnsi(*report);
            if (!report->empty() && (win16::SameFile(ansiBatch, ansi) ||
                                     (!ansiLog.empty() && win16::SameFile(ansiLog, ansi)))) {
                throw CLI::ValidationError("--junit/--json",
                                           "\"" + *report + "\" is the batch file or the log");
            }
        }
    } catch (const CLI::CallForHelp &) {
        std::fputs(tools::Wrap_Help(app.help(), tools::Help_Width()).c_str(), stdout);
        return 0;
    } catch (const CLI::ParseError &e) {
        const int rc = app.exit(e);
        return rc == 0 ? 0 : kUsageError;
    }

    if (check) {
        ResetRequestState();
        alloc_bufs();
        lstrcpyn(Open_Name, ansiBatch.c_str(), FILE_NAME_SIZE);
        Install_Answers(AnswerPolicy{});
        const int status = Check_Listing();
        if (status == 1) {
            std::fprintf(stderr, "tarnel-batch: cannot read %s: %s\n", batchFile.c_str(),
                         Why_Not_Readable(batchFile).c_str());
        }
        return std::fflush(stdout) == 0 && !std::ferror(stdout) ? status : 1;
    }

    // The reports' files are made before the run, so that a run is never
    // made whose report cannot be written.
    ReportFile junitOut, jsonOut;
    if ((!junitFile.empty() && !junitOut.Create(junitFile)) ||
        (!jsonFile.empty() && !jsonOut.Create(jsonFile))) {
        return 1;
    }
    const std::string started = Local_Time_Now();

    ResetRequestState();
    alloc_bufs();
    lstrcpyn(Open_Name, ansiBatch.c_str(), FILE_NAME_SIZE);

    AnswerPolicy policy;
    policy.yes = yes;
    policy.stdinTty = isatty(STDIN_FILENO) != 0;
    Install_Answers(policy);
    Start_Run_Results();
    const auto start = std::chrono::steady_clock::now();

    if (var->count() > 0) {
        lstrcpyn(Variation, ansiVariation.c_str(), VARIATION_SIZE);
        wType = 21;
        Get_Var();
    } else {
        lstrcpyn(Output_File, ansiLog.c_str(), FILE_NAME_SIZE);
        wType = 20;
        const bool progress = isatty(STDERR_FILENO) != 0;
        if (progress) {
            Start_Progress_Line();
        }
        Execute_Batch();
        if (progress) {
            End_Progress_Line();
        }
        if (Batch_Status == BATCH_RAN && Log_Failure() != 0) {
            std::fprintf(stderr,
                         "tarnel-batch: the result log %s could not be written in full: %s\n",
                         logFile.c_str(), std::strerror(Log_Failure()));
            return 1;
        }
    }
    // The boxes are the run's word to its user: losing them is a failure too.
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::fputs("tarnel-batch: the message boxes could not all be written to standard output\n",
                   stderr);
        return 1;
    }
    switch (Batch_Status) {
    case BATCH_RAN: break;
    case BATCH_NOT_LOADED:
        std::fprintf(stderr, "tarnel-batch: cannot read %s: %s\n", batchFile.c_str(),
                     Why_Not_Readable(batchFile).c_str());
        return 1;
    case BATCH_NO_LOG:
        std::fprintf(stderr, "tarnel-batch: cannot create %s: %s\n", logFile.c_str(),
                     Why_Not_Creatable(logFile).c_str());
        return 1;
    case BATCH_NO_VARIATION:
        std::fprintf(stderr, "tarnel-batch: %s holds no variation %s\n", batchFile.c_str(),
                     variation.c_str());
        return 1;
    default: return 1;
    }
    const std::chrono::duration<double> run = std::chrono::steady_clock::now() - start;
    if (stats) {
        Write_Run_Stats(stderr, run.count());
    }
    if (stats || failOnError) {
        Write_Failed_Variations(stderr);
        Write_Line_Faults(stderr);
    }
    const RunReport report{batchFile, run.count(), started};
    if ((junitOut.stream != nullptr && !junitOut.Finish(Write_Junit(junitOut.stream, report))) ||
        (jsonOut.stream != nullptr && !jsonOut.Finish(Write_Json(jsonOut.stream, report)))) {
        return 1;
    }
    if (!failOnError) {
        return 0;
    }
    return Any_Variation_Failed() || !Line_Faults().empty() ? kRequestFailed : 0;
}
