#include "failure/StackPlaces.h"

#include "failure/TaggedSites.h"

#include <link.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>

namespace OskanTest {

namespace {

using Address = std::uintptr_t;
// The places of one address, innermost inlined call first.
using Places = std::vector<SourcePlace>;

// A loaded object: its file and the offset at which it is loaded.
struct LoadedObject
{
    std::string file;
    Address bias = 0;
};

struct ObjectSearch
{
    Address address;
    LoadedObject found;
    bool known = false;
};

std::string programFile()
{
    return std::filesystem::read_symlink("/proc/self/exe").string();
}

int findObject(dl_phdr_info* info, std::size_t, void* data)
{
    ObjectSearch& search = *static_cast<ObjectSearch*>(data);
    for (int header = 0; header < info->dlpi_phnum; ++header)
    {
        const ElfW(Phdr)& segment = info->dlpi_phdr[header];
        const Address begin = info->dlpi_addr + segment.p_vaddr;
        if (segment.p_type != PT_LOAD || search.address < begin || search.address >= begin + segment.p_memsz)
            continue;
        // The main program is listed without a name.
        const bool program = info->dlpi_name == nullptr || info->dlpi_name[0] == '\0';
        search.found = LoadedObject{program ? programFile() : info->dlpi_name, info->dlpi_addr};
        search.known = true;
        return 1;
    }
    return 0;
}

bool objectOf(Address address, LoadedObject& object)
{
    ObjectSearch search{address, {}, false};
    dl_iterate_phdr(findObject, &search);
    object = search.found;
    return search.known;
}

// "file:line", or "file:line (discriminator n)"; "??:0" and "??:?" name nothing.
bool parsePlace(const std::string& text, SourcePlace& place)
{
    const std::size_t colon = text.rfind(':', text.find(" ("));
    if (colon == std::string::npos || text.compare(0, 2, "??") == 0)
        return false;
    place.file = normalPath(text.substr(0, colon));
    place.line = std::atoi(text.c_str() + colon + 1);
    return place.line > 0;
}

// Names `offsets` of `file` in one addr2line run: with -a each address's block begins with the
// address itself, then its places, innermost first (-i).
std::vector<Places> placesIn(const std::string& file, const std::vector<Address>& offsets)
{
    std::ostringstream command;
    command << "addr2line -a -i -e '" << file << "'";
    for (Address offset : offsets)
        command << " 0x" << std::hex << offset;
    std::vector<Places> places;
    std::unique_ptr<FILE, int (*)(FILE*)> output(popen(command.str().c_str(), "r"), pclose);
    char buffer[4096];
    while (output != nullptr && std::fgets(buffer, sizeof buffer, output.get()) != nullptr)
    {
        std::string line(buffer);
        if (!line.empty() && line.back() == '\n')
            line.pop_back();
        SourcePlace place;
        if (line.compare(0, 2, "0x") == 0)
            places.emplace_back();
        else if (!places.empty() && parsePlace(line, place))
            places.back().push_back(place);
    }
    places.resize(offsets.size());
    return places;
}

// The places of every address of `stacks`. A return address lies after its call, so the address
// one before it is named: that is the call's line.
std::map<Address, Places> placesOf(const std::vector<Stack>& stacks)
{
    std::map<std::string, std::vector<Address>> addressesByObject;
    std::map<Address, LoadedObject> objects;
    for (const Stack& stack : stacks)
        for (void* frame : stack)
        {
            const Address address = reinterpret_cast<Address>(frame) - 1;
            LoadedObject object;
            if (objects.count(address) == 0 && objectOf(address, object))
            {
                objects[address] = object;
                addressesByObject[object.file].push_back(address);
            }
        }
    std::map<Address, Places> places;
    for (const auto& [file, addresses] : addressesByObject)
    {
        std::vector<Address> offsets;
        for (Address address : addresses)
            offsets.push_back(address - objects[address].bias);
        const std::vector<Places> named = placesIn(file, offsets);
        for (std::size_t i = 0; i < addresses.size(); ++i)
            places[addresses[i]] = named[i];
    }
    return places;
}

bool isUnder(const std::string& file, const std::string& folder)
{
    return file.compare(0, folder.size(), folder) == 0;
}

} // namespace

std::vector<SourcePlace> innermostPlaces(const std::vector<Stack>& stacks, const std::string& folder,
                                         const std::string& skipped)
{
    const std::string inside = normalPath(folder) + "/";
    const std::string outside = normalPath(skipped) + "/";
    const std::map<Address, Places> places = placesOf(stacks);
    std::vector<SourcePlace> innermost(stacks.size());
    for (std::size_t i = 0; i < stacks.size(); ++i)
        for (auto frame = stacks[i].begin(); frame != stacks[i].end() && innermost[i].file.empty(); ++frame)
        {
            const auto named = places.find(reinterpret_cast<Address>(*frame) - 1);
            if (named == places.end())
                continue;
            for (const SourcePlace& place : named->second)
                if (isUnder(place.file, inside) && !isUnder(place.file, outside) && innermost[i].file.empty())
                    innermost[i] = place;
        }
    return innermost;
}

} // namespace OskanTest
