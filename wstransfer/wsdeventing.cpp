// kez_wsdeventing: WS-Eventing is served by the WS-Scan service itself; this program only has to
// exist as a running process for the scripts that start, check and stop it.

#include <unistd.h>

int main() {
    for (;;) sleep(100);
}
