#pragma once

#include <string_view>

#include "RecoveryFormat.h"
#include "TableContent.h"

// The table of recovery markup, the carried names put back.
TTableContent ReadRecoveryMarkup(std::string_view bytes);
// The origin written with the markup; an empty origin for markup written without one.
TRecoveryOrigin ReadRecoveryOrigin(std::string_view bytes);
