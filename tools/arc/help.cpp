/*
 * Supplies the fixed text for --version and --help as plain strings for the caller to print. The
 * version line splices ARC_VERSION in by literal concatenation, so the build must define it as a
 * string literal. The help text opens with that version line, and every line, including the last,
 * ends in "\r\n".
 */
#include "help.h"

namespace arc {

std::string versionText()
{
    return "arc " ARC_VERSION " (Brindlecap console archiver)";
}

std::string helpText()
{
    // The text lists the commands, switches and exit statuses 0 to 5, so any change to those
    // elsewhere needs a matching edit here; the two-column command table relies on the padding
    // inside each literal.
    return versionText() +
           "\r\n"
           "Usage: arc <command> [switches] <archive> [names...] [@listfile]\r\n"
           "\r\n"
           "Commands:\r\n"
           "  l   list the archive            t   test the archive\r\n"
           "  x   extract with full paths     e   extract without paths\r\n"
           "  a   add files, replacing         u   add new and newer files\r\n"
           "  f   replace older files only    d   delete entries\r\n"
           "  cw  write the archive comment to a file (or show it)\r\n"
           "  ch  change the archive: -z<file> sets the comment\r\n"
           "\r\n"
           "Switches:\r\n"
           "  -m0..-m5, -mx  level: stored, zstd 1/4/9, LZMA2 normal/high/ultra (default -m3)\r\n"
           "  -p<pwd>        encrypt file data / give the password\r\n"
           "  -hp<pwd>       encrypt data and the directory / give the password\r\n"
           "  --password-fd=<n>         as -p, the password read from descriptor <n>\r\n"
           "  --header-password-fd=<n>  as -hp, the password read from descriptor <n>\r\n"
           "                 (read to its end; one final line break is dropped. Other\r\n"
           "                 users can read a command line, never the descriptor)\r\n"
           "  -ae=<ciphers>  aes, serpent, twofish [-128|-192|-256][/ctr|/cfb][:rN],\r\n"
           "                 joined by + for a cascade; :rN sets N*10000 PBKDF2 rounds\r\n"
           "                 (default aes-256/ctr, 200000 rounds; at most :r500)\r\n"
           "  -dp<dir>       folder that names refer to (add) or extract into\r\n"
           "  -ap<dir>       folder inside the archive for names\r\n"
           "  -op, -o+, -o-  ask, overwrite, skip existing files when extracting\r\n"
           "  -y             answer yes to every question\r\n"
           "  -i0            no per-file lines or percentage; -i1, -i2 full output\r\n"
           "  -sclUTF-16     list files are UTF-16LE (a byte-order mark is always honoured)\r\n"
           "  -z<file>       comment file for ch\r\n"
           "  --             end of switches\r\n"
           "\r\n"
           "Names: files, folders (with their contents), dir/* for a folder's content,\r\n"
           "wildcards * ? [..], @listfile with one name per line.\r\n"
           "Archives ending in .zip are standard ZIP files; .gz, .bz2 and .xz files can be\r\n"
           "listed, tested and extracted.\r\n"
           "Exit status: 0 ok, 1 names matched nothing, 2 error, 3 bad command line,\r\n"
           "4 missing or wrong password, 5 stopped.\r\n";
}

} // namespace arc
