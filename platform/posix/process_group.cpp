/*
 * Puts the caller in its own process group, and kills a whole group by its leader's id.
 */
#include "zelplatform/process_group.h"

#include <csignal>
#include <sys/types.h>
#include <unistd.h>

namespace zelplatform {

bool leadNewProcessGroup() {
    return setpgid(0, 0) == 0;
}

bool killProcessGroup(std::int64_t leader) {
    // Negated, 1 would become -1, every process the caller may signal, and 0 stays 0, the caller's
    // own group.
    if (leader <= 1)
        return false;
    return kill(-pid_t(leader), SIGKILL) == 0;
}

}  // namespace zelplatform
