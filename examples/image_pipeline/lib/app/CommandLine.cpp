/*
 * Reads the program's arguments from left to right into a CommandLine and builds the help text.
 * parse() walks them with an ArgumentReader, from which an option that needs a value takes the
 * argument after it; helpers check the numbers and throw UsageError with the accepted range.
 * Options and inputs may be mixed in any order. A repeated option with a value overwrites the
 * earlier one, except --set, which adds to a list. --help does not end the parsing, so a bad
 * argument after it still throws.
 */
#include "app/CommandLine.h"

#include "app/AvailableCpus.h"
#include "pipeline/UsageError.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <string>

namespace ImagePipeline {

namespace {

// A cursor over the arguments. It refers to the caller's vector, which must outlive it, and take()
// must not be called once done() is true.
class ArgumentReader
{
public:
    explicit ArgumentReader(const std::vector<std::string>& arguments) : arguments_(arguments) {}

    bool done() const { return next_ >= arguments_.size(); }
    const std::string& take() { return arguments_[next_++]; }
    // The next argument is the value whatever it looks like: "--set --list" yields the value
    // "--list".
    const std::string& valueOf(const std::string& option)
    {
        if (done())
            throw UsageError("option " + option + " needs a value");
        return take();
    }

private:
    const std::vector<std::string>& arguments_;
    std::size_t next_ = 0;
};

// A whole number from 1 to `largest`, or nothing.
std::uint64_t countIn(const std::string& text, std::uint64_t largest)
{
    // Twelve digits stay far below the largest value stoull can return, so the conversion cannot
    // overflow. 0 stands for every refusal, which is unambiguous because a leading zero is refused
    // as well: "0" and "08" both give 0.
    if (text.empty() || text.size() > 12 || text[0] == '0')
        return 0;
    // The cast matters because isdigit is undefined for a negative char. Signs and spaces fail
    // here too, so "+5" is refused.
    for (const char digit : text)
        if (!std::isdigit(static_cast<unsigned char>(digit)))
            return 0;
    const std::uint64_t count = std::stoull(text);
    return count <= largest ? count : 0;
}

std::size_t threadCount(const std::string& text)
{
    // Asked once, so that the check and the message agree: with 8 CPUs, "9" is refused and the
    // message says 1 to 8.
    const std::size_t cpus = AvailableCpus::count();
    const std::uint64_t count = countIn(text, cpus);
    if (count == 0)
        throw UsageError("--threads takes 1 to " + std::to_string(cpus) + " (the CPUs this process may use), not '" +
                         text + "'");
    return std::size_t(count);
}

std::uint64_t memoryLimit(const std::string& text)
{
    // A bound of this size keeps the later conversion to bytes within 64 bits: 2^40 MiB are 2^60
    // bytes.
    constexpr std::uint64_t kLargestMib = std::uint64_t(1) << 40;
    const std::uint64_t mib = countIn(text, kLargestMib);
    if (mib == 0)
        throw UsageError("--memory-limit takes a number of MiB from 1 to " + std::to_string(kLargestMib) + ", not '" +
                         text + "'");
    return mib;
}

void takeInput(CommandLine& options, const std::string& argument)
{
    // A file whose name starts with '-' has to be given as a path such as "./-a.png"; a lone "-"
    // is refused too.
    if (!argument.empty() && argument[0] == '-')
        throw UsageError("unknown option '" + argument + "'");
    options.inputPaths.push_back(argument);
}

} // namespace

CommandLine CommandLine::parse(const std::vector<std::string>& arguments)
{
    CommandLine options;
    ArgumentReader reader(arguments);
    while (!reader.done())
    {
        const std::string& argument = reader.take();
        if (argument == "--help" || argument == "-h")
            options.help = true;
        else if (argument == "--list")
            options.listTypes = true;
        else if (argument == "--output-dir")
            options.outputDirectory = reader.valueOf(argument);
        else if (argument == "--set")
            options.settings.push_back(reader.valueOf(argument));
        else if (argument == "--graph")
            options.graphPath = reader.valueOf(argument);
        else if (argument == "--save-graph")
            options.saveGraphPath = reader.valueOf(argument);
        else if (argument == "--threads")
            options.threads = threadCount(reader.valueOf(argument));
        else if (argument == "--memory-limit")
            options.memoryLimitMib = memoryLimit(reader.valueOf(argument));
        else
            takeInput(options, argument);
    }
    if (options.inputPaths.size() == 1)
        options.inputPath = options.inputPaths.front();
    return options;
}

std::uint64_t CommandLine::defaultMemoryLimitMib()
{
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long pageBytes = ::sysconf(_SC_PAGESIZE);
    // sysconf returns -1 for a value it cannot tell, which must not reach the unsigned arithmetic
    // below; a fixed number of MiB is used instead.
    if (pages <= 0 || pageBytes <= 0)
        return 4096;
    // The shift applies last, to the product in bytes: 4194304 pages of 4096 bytes, 16 GiB, give
    // 8192 MiB. The lower bound of 1 keeps the limit from being 0, under which no image that needs
    // memory would fit.
    return std::max<std::uint64_t>(1, std::uint64_t(pages) / 2 * std::uint64_t(pageBytes) >> 20);
}

std::string CommandLine::usage()
{
    // Both figures are worked out on each call for the machine at hand, so the text differs
    // between hosts.
    const std::string cpus = std::to_string(AvailableCpus::count());
    const std::string memory = std::to_string(defaultMemoryLimitMib());
    return "usage: image_pipeline [options] [input-file]\n"
           "       image_pipeline [options] input-file input-file...\n"
           "  input-file              PNG, JPEG, TIFF, BMP, WebP, PBM, PGM or PPM; without it a built-in image\n"
           "                          is used. The results are written in the input's format\n"
           "  Two or more input files are a batch: each image is processed once, with the --set values,\n"
           "  into one result in the output folder named after its input (photo.jpg gives DIR/photo.jpg;\n"
           "  two inputs whose results would share a name are refused before any work). A file that fails\n"
           "  is named in one line and the batch goes on. Without a batch the program runs its two-run\n"
           "  demonstration and writes result, result-async, input and graph files.\n"
           "  --output-dir DIR        where the results go (default: out)\n"
           "  --set NODE.PARAM=VALUE  set a node parameter before the first run; repeatable\n"
           "                          (for example --set blur.sigma=3.5; --list shows them all)\n"
           "  --graph FILE            run the graph of a graph document instead of the built-in one\n"
           "  --save-graph FILE       write the graph, after any --set, as a graph document\n"
           "  --threads N             scheduler threads, 1 to " +
           cpus +
           " (the CPUs this process may use;\n"
           "                          default: 2, and all " +
           cpus +
           " in a batch)\n"
           "  --memory-limit MIB      a batch runs at once only as many images as their estimated memory\n"
           "                          fits in (default: half the physical memory, here " +
           memory +
           " MiB)\n"
           "  --list                  list the registered node types and their parameters\n"
           "  --help                  show this text\n"
           "No output replaces the input file (under any name or link) or anything that is not a regular\n"
           "file (a folder, a named pipe, a device, a socket, a symbolic link): such a run fails before it\n"
           "reads anything, naming the path.\n"
           "Exit status: 0 done, 1 bad input, refused output or failed run (in a batch: any file failed),\n"
           "2 bad command line, 130 cancelled (Ctrl-C, SIGINT), 143 cancelled (SIGTERM).\n";
}

} // namespace ImagePipeline
