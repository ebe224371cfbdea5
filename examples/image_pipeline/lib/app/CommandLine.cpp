#include "app/CommandLine.h"

#include "pipeline/UsageError.h"

namespace ImagePipeline {

namespace {

class ArgumentReader
{
public:
    explicit ArgumentReader(const std::vector<std::string>& arguments) : arguments_(arguments) {}

    bool done() const { return next_ >= arguments_.size(); }
    const std::string& take() { return arguments_[next_++]; }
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

std::size_t threadCount(const std::string& text)
{
    if (text != "1" && text != "2")
        throw UsageError("--threads takes 1 or 2, not '" + text + "'");
    return std::size_t(text[0] - '0');
}

void takeInput(CommandLine& options, const std::string& argument)
{
    if (!argument.empty() && argument[0] == '-')
        throw UsageError("unknown option '" + argument + "'");
    if (!options.inputPath.empty())
        throw UsageError("only one input file is read (got '" + options.inputPath + "' and '" + argument + "')");
    options.inputPath = argument;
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
        else
            takeInput(options, argument);
    }
    return options;
}

const char* CommandLine::usage()
{
    return "usage: image_pipeline [options] [input-file]\n"
           "  input-file              PNG, JPEG, TIFF, BMP, WebP, PBM, PGM or PPM; without it a built-in image\n"
           "                          is used. The results are written in the input's format\n"
           "  --output-dir DIR        where the results go (default: out)\n"
           "  --set NODE.PARAM=VALUE  set a node parameter before the first run; repeatable\n"
           "                          (for example --set blur.sigma=3.5; --list shows them all)\n"
           "  --graph FILE            run the graph of a graph document instead of the built-in one\n"
           "  --save-graph FILE       write the graph, after any --set, as a graph document\n"
           "  --threads N             scheduler threads, 1 or 2 (default: 2)\n"
           "  --list                  list the registered node types and their parameters\n"
           "  --help                  show this text\n"
           "No output replaces the input file (under any name or link) or anything that is not a regular\n"
           "file (a folder, a named pipe, a device, a socket, a symbolic link): such a run fails before it\n"
           "reads anything, naming the path.\n"
           "Exit status: 0 done, 1 bad input, refused output or failed run, 2 bad command line,\n"
           "130 cancelled (Ctrl-C, SIGINT), 143 cancelled (SIGTERM).\n";
}

} // namespace ImagePipeline
