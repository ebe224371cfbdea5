#pragma once

#include "failure/AllocationSweep.h"
#include "support/TestConnectors.h"
#include "support/TestParameter.h"

#include <oskan/data_flow/DataFlow.h>

#include <string>
#include <vector>

namespace OskanTest {

using Oskan::DataFlow::Controller;
using Oskan::DataFlow::Node;
using Oskan::DataFlow::ParameterSet;

// `stem` and a tail that makes the name too long for a String to keep in place, so that every
// copy of it allocates.
String longName(const char* stem);

// Every link of the nodes' connectors is known to both of its sides.
void expectLinksConsistent(const std::vector<const Node*>& nodes);

// A TestParameter made with the core allocation and released by its shared pointer.
ParameterSet::Pointer ownedParameter(const char* stem, int value = 0);
// A set of owned parameters named after the stems, in order.
ParameterSet parameterSet(const std::vector<const char*>& stems);
std::vector<String> namesOf(const ParameterSet& parameters);

// True when `found` is a CPURuntimeException of `condition` whose what() is `text`.
bool isRuntimeFailure(const boost::shared_ptr<Oskan::ExceptionBase>& found,
                      Oskan::CPURuntimeException::ExceptionCondition condition, const std::string& text);
// The what() of a CPURuntimeException of `condition` without a detail.
std::string conditionText(Oskan::CPURuntimeException::ExceptionCondition condition);
// The what() of a CPURuntimeException of `condition` with `detail`.
std::string conditionText(Oskan::CPURuntimeException::ExceptionCondition condition, const std::string& detail);
// The failure a controller stores when the copy of an exception could not be made.
bool isUncopiedFailure(const boost::shared_ptr<Oskan::ExceptionBase>& found);

// Waits for the controller's frames and cleans up after a cancellation; bounded, so that a
// controller left running without a frame fails the test instead of hanging it.
bool settle(Controller& controller);
// Starts a frame and waits for it.
bool runFrame(Controller& controller);

// The sweep cases, one list per subsystem.
std::vector<SweepCase> graphSweepCases();
std::vector<SweepCase> parameterSweepCases();
std::vector<SweepCase> controllerSweepCases();
std::vector<SweepCase> librarianSweepCases();
std::vector<SweepCase> diagnosticSweepCases();
std::vector<SweepCase> coreSweepCases();
std::vector<SweepCase> kitSweepCases();
std::vector<SweepCase> documentSweepCases();
std::vector<SweepCase> allSweepCases();

} // namespace OskanTest
