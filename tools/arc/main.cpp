// arc: the console archiver. Turns every failure into an "ERROR: " line and a
// non-zero exit status; nothing escapes as a crash.
#include <new>
#include <string>
#include <vector>

#include "commands.h"
#include "console.h"
#include "errors.h"
#include "fileio.h"
#include "help.h"
#include "session.h"

namespace {

using namespace arc;

enum class Kind
{
    Arc,
    Zip,
    SingleStream
};

// Decided by suffix alone, ignoring case: "Backup.ZIP" is Zip, "log.xz" SingleStream, anything
// else Arc.
Kind kindOf(const std::string &archive)
{
    if (hasSuffixNoCase(archive, ".zip"))
        return Kind::Zip;
    for (const char *ext : {".gz", ".bz2", ".xz"})
        if (hasSuffixNoCase(archive, ext))
            return Kind::SingleStream;
    return Kind::Arc;
}

// ZIP and single-stream files are handed off for every command; for .arc files any command not
// matched below goes to writeCommentArc.
int dispatch(Options &o)
{
    switch (kindOf(o.archive)) {
    case Kind::Zip:
        return runZip(o);
    case Kind::SingleStream:
        return runSingleStream(o);
    case Kind::Arc:
        break;
    }
    const std::string &c = o.command;
    if (c == "l")
        return listArc(o);
    if (c == "t" || c == "x" || c == "e")
        return testOrExtractArc(o);
    if (c == "a" || c == "u" || c == "f")
        return addArc(o);
    if (c == "d")
        return deleteArc(o);
    if (c == "cw")
        return readCommentArc(o);
    return writeCommentArc(o);
}

} // namespace

int main(int argc, char **argv)
{
    Console &out = Console::instance();
    std::vector<std::string> args(argv + 1, argv + argc);
    // Help given for no arguments exits with the usage status, help asked for exits with success.
    if (args.empty() || args[0] == "--help" || args[0] == "-h" || args[0] == "-?") {
        out.raw(helpText());
        return args.empty() ? ExitUsage : ExitOk;
    }
    if (args[0] == "--version") {
        out.line(versionText());
        return ExitOk;
    }
    installInterruptCleanup();
    // Declared outside the try so the handlers can name the archive; it stays empty when parsing
    // fails.
    std::string archive;
    try {
        Options o = parseCommandLine(args);
        archive = o.archive;
        out.setVerbose(o.info != 0);
        return dispatch(o);
    } catch (const NotArchive &e) {
        out.endItem();
        out.line(notArchiveLine(archive, e.what()));
        return e.code();
    } catch (const CorruptArchive &e) {
        out.endItem();
        out.line(notArchiveLine(archive, e.what()));
        return e.code();
    } catch (const Error &e) {
        out.endItem();
        out.line(std::string("ERROR: ") + e.what());
        return e.code();
    } catch (const std::bad_alloc &) {
        out.endItem();
        out.line("ERROR: out of memory");
        return ExitFatal;
    } catch (const std::exception &e) {
        out.endItem();
        out.line(std::string("ERROR: ") + e.what());
        return ExitFatal;
    }
}
