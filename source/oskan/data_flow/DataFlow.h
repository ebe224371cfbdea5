#pragma once

/// @file
/// The whole framework, with the core layer.

#include <oskan/core/LanguageStandard.h>

#include <oskan/core/Core.h>

#include <oskan/data_flow/DataFlowLibrary.h>
#include <oskan/data_flow/ForeignText.h>
#include <oskan/data_flow/String.h>
#include <oskan/data_flow/connectors/Connect.h>
#include <oskan/data_flow/connectors/Connector.h>
#include <oskan/data_flow/connectors/InputConnector.h>
#include <oskan/data_flow/connectors/OutputConnector.h>
#include <oskan/data_flow/controllers/Controller.h>
#include <oskan/data_flow/diagnostics/DotWriter.h>
#include <oskan/data_flow/diagnostics/GraphWriter.h>
#include <oskan/data_flow/diagnostics/NodeDebugUtils.h>
#include <oskan/data_flow/documents/DocumentException.h>
#include <oskan/data_flow/documents/GraphDocument.h>
#include <oskan/data_flow/documents/LoadedGraph.h>
#include <oskan/data_flow/documents/NodeTypes.h>
#include <oskan/data_flow/internal/ControllerImpl.h>
#include <oskan/data_flow/kit/Kit.h>
#include <oskan/data_flow/librarian/CreateNodeFunctionNodeFactory.h>
#include <oskan/data_flow/librarian/MetaDataBase.h>
#include <oskan/data_flow/librarian/NodeFactory.h>
#include <oskan/data_flow/librarian/NodeLibrarian.h>
#include <oskan/data_flow/librarian/NodeMetaData.h>
#include <oskan/data_flow/librarian/NodeMetaDataSorter.h>
#include <oskan/data_flow/librarian/NodeTargetType.h>
#include <oskan/data_flow/nodes/Node.h>
#include <oskan/data_flow/parameters/ParameterBase.h>
#include <oskan/data_flow/parameters/ParameterSet.h>

/// @namespace Oskan::DataFlow
/// The framework: nodes, connectors, parameters, controllers, the node librarian and the
/// diagnostics.
