#pragma once

#include "support_ui/TSupportForms.h"

// The support side's modal forms as the main program provides them (user information form,
// offline synchronisation wizard, support dialog). A form not yet provided stays empty; the
// support system then logs the request and goes on.
TSupportForms AppSupportForms();
