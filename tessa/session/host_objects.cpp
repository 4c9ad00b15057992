/*
 * Defines the virtual destructors, through which the session's owned locator is deleted.
 */
#include "tessa/session/host_objects.h"

namespace Tessa {

CompanionFileLocator::~CompanionFileLocator() = default;
PageFileProvider::~PageFileProvider() = default;
ProgressMonitor::~ProgressMonitor() = default;

}  // namespace Tessa
