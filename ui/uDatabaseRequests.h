#pragma once

#include <functional>

class TdmConnection;

// Runs one maintenance request on the program's gateway (dmConnection) under the busy cursor, which
// goes again before anything else is shown; an error of the request is shown in an error box, as the
// program shows every error. True when the request succeeded.
bool RunDatabaseRequest(const std::function<void(TdmConnection& Gateway)>& Request);
