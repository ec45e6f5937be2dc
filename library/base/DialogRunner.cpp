/*
 * Defines the one shared runner, empty until something installs one.
 */
#include "DialogRunner.h"

std::shared_ptr<IDialogRunner> DialogRunner;
