#include <oskan/data_flow/connectors/Connector.h>
