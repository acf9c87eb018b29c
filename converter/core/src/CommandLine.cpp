/*
 * Turns the unattended run's parameters into a TCmdLine and carries it out through a TBatchHost.
 * ParseCommandLine walks the parameters with a small state machine: /dia or /vcd takes one source,
 * either joined to the switch or as the next parameter; the values after that are more sources or
 * the destination; /log takes one word. FindSourceFiles turns each source into a sorted list of
 * existing files, and takes a literal name before a wildcard. Run does the /dia request before the
 * /vcd one, each through runRequest, and then writes the log whatever happened.
 */
#include "kelconv/CommandLine.h"

#include "support/AtomicFile.h"
#include "support/ErrorCode.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include <fnmatch.h>

namespace kel {
namespace {

// None: no switch sign at the start; Unknown: a switch sign followed by no known word.
enum class TSwitch { None, Unknown, Dia, Vcd, Log, Help };

// Lowers ASCII A-Z only, so the bytes of UTF-8 names pass unchanged.
std::string lower(std::string_view s)
{
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// Only spaces and tabs are trimmed; an all-blank parameter becomes empty, and the parser skips
// empty ones.
std::string trimBlanks(const std::string& s)
{
    const std::size_t b = s.find_first_not_of(" \t");
    if (b == std::string::npos)
        return {};
    const std::size_t e = s.find_last_not_of(" \t");
    return s.substr(b, e - b + 1);
}

// The switch a parameter starts with and the value joined to it.
TSwitch switchOf(const std::string& arg, std::string& joined)
{
    joined.clear();
    std::size_t prefix = 0;
    // "--" is tested first so that "--vcd" loses both dashes and is not read as "-vcd".
    if (arg.starts_with("--"))
        prefix = 2;
    else if (arg.starts_with("-") || arg.starts_with("/"))
        prefix = 1;
    else
        return TSwitch::None;
    const std::string rest = arg.substr(prefix);
    const std::string word = lower(rest);
    // Any word that begins with "?" asks for help, for example "/?x".
    if (word.starts_with("?"))
        return TSwitch::Help;
    const std::pair<const char*, TSwitch> words[] = {{"dia", TSwitch::Dia}, {"vcd", TSwitch::Vcd}, {"log", TSwitch::Log}};
    for (const auto& [name, sw] : words) {
        // Matches on the prefix, so "/vcdm.vcd" is Vcd with "m.vcd" joined. All three words have
        // three letters, hence substr(3). The joined value comes from rest, so it keeps its case.
        if (word.starts_with(name)) {
            joined = rest.substr(3);
            return sw;
        }
    }
    // An absolute path such as "/data/a.vcd" reads as Unknown here.
    return TSwitch::Unknown;
}

bool hasExtension(const std::string& name, std::string_view extension)
{
    // The name must be strictly longer than the extension, so ".vcd" alone does not count; "A.VCD"
    // matches ".vcd".
    return name.size() > extension.size() && lower(name.substr(name.size() - extension.size())) == extension;
}

} // namespace

namespace {

// The last value after the sources is one more source, as a shell expands
// a wildcard into files, only when it names files of the switch's kind;
// anything else - a folder called "archive.vcd", a name that does not exist
// - is the destination.
bool namesSourceFiles(const std::string& arg, std::string_view extension)
{
    std::error_code ec;
    // On an error is_directory returns false, so a name that does not exist goes on to the file
    // search.
    if (std::filesystem::is_directory(arg, ec))
        return false;
    std::string pattern;
    return !FindSourceFiles(arg, extension, pattern).empty();
}

} // namespace

bool ParseCommandLine(const std::vector<std::string>& args, TCmdLine& cmdLine)
{
    cmdLine = TCmdLine{};
    // Idle waits for a switch; Source needs the first value of /dia or /vcd; MoreOrDestination
    // takes more sources or the destination; LogWord needs the value of /log.
    enum class State { Idle, Source, MoreOrDestination, LogWord };
    State state = State::Idle;
    // Points at cmdLine.Diadem or cmdLine.Summary. It is set before the Source state, which is the
    // only way into MoreOrDestination.
    TCmdLineRequest* request = nullptr;
    std::string_view extension;

    auto startSwitch = [&](TSwitch sw, const std::string& joined) {
        state = State::Idle;
        switch (sw) {
        case TSwitch::Help:
            cmdLine.HelpRequested = true;
            return;
        case TSwitch::Dia:
        case TSwitch::Vcd:
            request = sw == TSwitch::Dia ? &cmdLine.Diadem : &cmdLine.Summary;
            extension = sw == TSwitch::Dia ? ".vmd" : ".vcd";
            state = State::Source;
            break;
        case TSwitch::Log:
            state = State::LogWord;
            break;
        default:
            return; // an unknown switch drops its whole parameter
        }
        // With "/vcd*.vcd", "*.vcd" is the first source, and the next parameter may already be
        // another source or the destination.
        if (!joined.empty()) {
            if (state == State::LogWord) {
                cmdLine.LogWord = joined;
                state = State::Idle;
            } else {
                request->Sources.push_back(joined);
                request->Requested = true;
                state = State::MoreOrDestination;
            }
        }
    };

    // True when parameter i is followed by no further value of its switch
    // (the end, or another switch word).
    auto lastValue = [&args](std::size_t i) {
        for (std::size_t k = i + 1; k < args.size(); ++k) {
            const std::string next = trimBlanks(args[k]);
            if (next.empty())
                continue;
            std::string joined;
            const TSwitch sw = switchOf(next, joined);
            // Only the first non-blank parameter after i decides. A joined switch such as
            // "/vcdb.vcd" counts as a value, not as the end.
            return sw != TSwitch::None && sw != TSwitch::Unknown && joined.empty();
        }
        return true;
    };

    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string arg = trimBlanks(args[i]);
        if (arg.empty())
            continue;
        std::string joined;
        // "/?" asks for the help wherever it stands, also where a switch
        // waits for its value: no file is named so.
        if ((state == State::Source || state == State::LogWord) && switchOf(arg, joined) == TSwitch::Help
            && (arg == "/?" || arg == "-?" || arg == "--?")) {
            cmdLine.HelpRequested = true;
            continue;
        }
        switch (state) {
        case State::Source:
            // The value of a switch, whatever it starts with.
            request->Sources.push_back(arg);
            request->Requested = true;
            state = State::MoreOrDestination;
            break;
        case State::LogWord:
            cmdLine.LogWord = arg;
            state = State::Idle;
            break;
        case State::MoreOrDestination: {
            const TSwitch sw = switchOf(arg, joined);
            // Only a bare known switch ends the list of values; an unknown or joined one is judged
            // as a file name below.
            if (sw != TSwitch::None && sw != TSwitch::Unknown && joined.empty()) {
                startSwitch(sw, joined);
            } else if (hasExtension(arg, extension) && (!lastValue(i) || namesSourceFiles(arg, extension))) {
                request->Sources.push_back(arg);
            } else {
                request->Destination = arg;
                // Further values are dropped as unknown switches or non-switches until the next
                // switch.
                state = State::Idle;
            }
            break;
        }
        case State::Idle:
            startSwitch(switchOf(arg, joined), joined);
            break;
        }
    }
    // A /log word on its own gives nothing to do.
    cmdLine.SomethingToDo = cmdLine.Diadem.Requested || cmdLine.Summary.Requested || cmdLine.HelpRequested;
    return cmdLine.SomethingToDo;
}

std::string CmdLineHelpText()
{
    return "Command line parameter:\r\n\r\n\tKelTransit"
           "  [ /dia   [Drive:][SourcePath]SourceFilename  [Drive:][DestinationPath] ]\r\n"
           "\t\t\t  [ /vcd  [Drive:][SourcePath]SourceFilename  [Drive:][DestinationPath] ]\r\n"
           "\t\t\t  [ /? ]\r\n";
}

// pattern is set to the folder plus the file name with the switch's extension. For example,
// "data/m*" with ".vcd" gives "data/m*.vcd". The current folder is used when the source has none.
std::vector<std::string> FindSourceFiles(const std::string& source, std::string_view extension, std::string& pattern)
{
    namespace fs = std::filesystem;
    std::vector<std::string> list;
    try {
        const fs::path src(source);
        std::string folder = src.has_parent_path() ? src.parent_path().string() : fs::current_path().string();
        if (folder.empty() || folder.back() != '/')
            folder += '/';
        // replace_extension also turns "a.txt" or "a.VCD" into "a.vcd".
        const std::string name = fs::path(src.filename()).replace_extension(std::string(extension)).string();
        pattern = folder + name;
        const std::string stemPattern = name.substr(0, name.size() - extension.size());

        // A name that exists is that file, even when it holds "[", "*" or
        // "?"; only a name that does not is a pattern.
        std::error_code ec;
        // Tries the name as given, then with the extension forced. The first existing non-folder
        // is the only result.
        for (const std::string& literal : {folder + src.filename().string(), pattern}) {
            if (hasExtension(literal, extension) && fs::exists(literal, ec) && !fs::is_directory(literal, ec))
                return {literal};
        }
        // A folder that cannot be opened sets ec and ends the loop with an empty list.
        for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
            const std::string entry = it->path().filename().string();
            if (!hasExtension(entry, extension) || it->is_directory(ec))
                continue;
            const std::string stem = entry.substr(0, entry.size() - extension.size());
            // Matches only the stems, with fnmatch flags 0. The sort below makes the order
            // independent of the directory's order.
            if (::fnmatch(stemPattern.c_str(), stem.c_str(), 0) == 0)
                list.push_back(folder + entry);
        }
        std::sort(list.begin(), list.end());
    } catch (...) {
        // Any exception, for example from current_path, gives no files.
        list.clear();
    }
    return list;
}

bool TCmdLineModul::Parse(const std::vector<std::string>& args)
{
    return ParseCommandLine(args, CmdLine);
}

// Collects the files of all sources without duplicates, in the order first found. A source that
// finds nothing is logged with its pattern and sets errFileMissing, but the other sources still
// run. The host's failure outranks errFileMissing.
int TCmdLineModul::runRequest(const TCmdLineRequest& request, std::string_view extension, bool diadem)
{
    std::vector<std::string> files;
    int result = errOk;
    std::string firstPattern;
    for (const std::string& source : request.Sources) {
        std::string pattern;
        const std::vector<std::string> found = FindSourceFiles(source, extension, pattern);
        // When FindSourceFiles throws before it sets the pattern, the pattern stays empty, and a
        // later source's pattern is used.
        if (firstPattern.empty())
            firstPattern = pattern;
        if (found.empty()) {
            host_.AddLog(pattern + "     ***** Error: " + host_.ErrorText(errFileMissing));
            host_.AddLog(" ");
            result = errFileMissing;
        }
        for (const std::string& f : found)
            if (std::find(files.begin(), files.end(), f) == files.end())
                files.push_back(f);
    }
    if (files.empty())
        return result;

    // For "/data/m*.vcd" the source folder is "/data".
    const std::size_t slash = firstPattern.find_last_of('/');
    host_.SetSourceFolder(slash == std::string::npos ? std::string() : firstPattern.substr(0, slash));
    if (!request.Destination.empty())
        host_.SetDestFolder(request.Destination);
    // Checked after the destination is replaced, so a destination on the command line takes effect
    // first.
    if (!host_.DestinationExists()) {
        host_.AddLog(host_.DestinationMessage());
        host_.AddLog(" ");
        return errGeneral;
    }
    // Echo is off: the log of an unattended run gets no summary lines.
    const int r = diadem ? host_.ExportDiademFiles(files) : host_.ConvertVcdFiles(files, false);
    return r != errOk ? r : result;
}

int TCmdLineModul::RunDiadem()
{
    return runRequest(CmdLine.Diadem, ".vmd", true);
}

int TCmdLineModul::RunVcd()
{
    return runRequest(CmdLine.Summary, ".vcd", false);
}

int TCmdLineModul::WriteLog(const std::string& logFile) const
{
    // The log is the user's record of an unattended run, not an input of
    // the meters' other programs: its names must read as they are on this
    // system, so the lines (UTF-8 inside, paths as their bytes) go out
    // unchanged, where Windows-1252 would turn a name into "?".
    std::string text;
    for (const std::string& line : host_.LogLines())
        text += line + "\r\n";
    return writeFileAtomically(logFile, text) == errOk ? errOk : errFileWrite;
}

// Both requests run even when the first fails, and the code of the later failure wins. Exceptions
// are caught so that the log is still written; the result of WriteLog does not change the result.
int TCmdLineModul::Run(const std::string& logFile)
{
    int result = errOk;
    try {
        if (CmdLine.Diadem.Requested) {
            const int r = RunDiadem();
            if (r != errOk)
                result = r;
        }
        if (CmdLine.Summary.Requested) {
            const int r = RunVcd();
            if (r != errOk)
                result = r;
        }
    } catch (const std::bad_alloc&) {
        host_.AddLog("***** " + host_.ErrorText(errNoMemory));
        result = errNoMemory;
    } catch (...) {
        host_.AddLog("***** " + host_.ErrorText(errGeneral));
        result = errGeneral;
    }
    WriteLog(logFile);
    return result;
}

} // namespace kel
