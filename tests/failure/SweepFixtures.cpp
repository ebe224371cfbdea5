/*
 * Gives the sweep cases their common ground: names that allocate, parameters owned the way the
 * library owns them, checks on links and stored exceptions, and bounded waits on a controller. The
 * names from longName run through ownedParameter into parameterSet, and namesOf reads them back
 * for comparison. Expected exception texts are built by conditionText from a real exception, and
 * the two failure checks compare against them. allSweepCases joins the lists of the subsystems
 * into one.
 */
#include "failure/SweepFixtures.h"

#include <oskan/core/Allocation.h>
#include <oskan/core/AllocationSite.h>
#include <oskan/core/CPURuntimeException.h>
#include <oskan/core/OskanAllocator.h>
#include <oskan/core/OskanDeleter.h>

namespace OskanTest {

String longName(const char* stem)
{
    // Marked, so that a failure armed for the library but met here is known as the test's own.
    String name;
    OSKAN_ALLOCATING(name.append(stem).append(" (a name too long to be kept in place)"));
    return name;
}

void expectLinksConsistent(const std::vector<const Node*>& nodes)
{
    // Follows each link to its partner and back, so a half-made link shows on the side that still
    // holds a pointer. Unlinked connectors pass, and EXPECT lets the loop go on to report further
    // broken links.
    for (const Node* node : nodes)
    {
        for (std::size_t i = 0; i < node->numberOfInputs(); ++i)
        {
            const Oskan::DataFlow::InputConnector* input = node->input(i);
            if (input->connectedOutput() != nullptr)
            {
                EXPECT_EQ(input->connectedOutput()->connectedInput(), input) << node->name() << " input " << i;
            }
        }
        for (std::size_t i = 0; i < node->numberOfOutputs(); ++i)
        {
            const Oskan::DataFlow::OutputConnector* output = node->output(i);
            if (output->connectedInput() != nullptr)
            {
                EXPECT_EQ(output->connectedInput()->connectedOutput(), output) << node->name() << " output " << i;
            }
        }
    }
}

ParameterSet::Pointer ownedParameter(const char* stem, int value)
{
    // The deleter matches OSKAN_NEW, and the allocator serves the pointer's control block. If that
    // block cannot be allocated, the shared pointer's constructor runs the deleter, so the
    // parameter does not leak.
    return ParameterSet::Pointer(OSKAN_NEW TestParameter(longName(stem), value),
                                 Oskan::OskanDeleter<Oskan::DataFlow::ParameterBase>(),
                                 Oskan::OskanAllocator<Oskan::DataFlow::ParameterBase>());
}

ParameterSet parameterSet(const std::vector<const char*>& stems)
{
    ParameterSet parameters;
    int value = 0;
    // Values count from 1 in stem order: the stems "a" and "b" get 1 and 2.
    for (const char* stem : stems)
        parameters.insert(ownedParameter(stem, ++value));
    return parameters;
}

std::vector<String> namesOf(const ParameterSet& parameters)
{
    std::vector<String> names;
    for (const ParameterSet::Pointer& parameter : parameters)
        names.push_back(parameter->name());
    return names;
}

std::string conditionText(Oskan::CPURuntimeException::ExceptionCondition condition)
{
    return Oskan::CPURuntimeException(condition).what();
}

std::string conditionText(Oskan::CPURuntimeException::ExceptionCondition condition, const std::string& detail)
{
    // The separator must match the way the exception joins its detail, as isRuntimeFailure
    // compares whole texts.
    return conditionText(condition) + ": " + detail;
}

bool isRuntimeFailure(const boost::shared_ptr<Oskan::ExceptionBase>& found,
                      Oskan::CPURuntimeException::ExceptionCondition condition, const std::string& text)
{
    // The cast gives null for an empty pointer as well as for another exception type, so both are
    // answered with false.
    const auto* runtime = dynamic_cast<const Oskan::CPURuntimeException*>(found.get());
    return runtime != nullptr && runtime->condition() == condition && text == runtime->what();
}

bool isUncopiedFailure(const boost::shared_ptr<Oskan::ExceptionBase>& found)
{
    return isRuntimeFailure(found, Oskan::CPURuntimeException::eOutOfMemory,
                            conditionText(Oskan::CPURuntimeException::eOutOfMemory,
                                          "the exception that ended processing could not be copied"));
}

bool settle(Controller& controller)
{
    return controller.wait(5.0, 0.001);
}

bool runFrame(Controller& controller)
{
    controller.processAsync();
    return controller.wait(60.0, 0.001);
}

std::vector<SweepCase> allSweepCases()
{
    std::vector<SweepCase> cases;
    // A new subsystem's list has to be added here too, or its cases are missing from the result.
    for (std::vector<SweepCase> (*list)() :
         {coreSweepCases, graphSweepCases, parameterSweepCases, controllerSweepCases, librarianSweepCases,
          diagnosticSweepCases, kitSweepCases, documentSweepCases})
    {
        std::vector<SweepCase> more = list();
        cases.insert(cases.end(), more.begin(), more.end());
    }
    return cases;
}

} // namespace OskanTest
