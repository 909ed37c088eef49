// hosts_fuzz: arbitrary bytes as a hosts file through the strict parser: it
// never crashes or reads beyond the text, and what it accepts is whole.
#include "zovdq/hosts.h"
#include "zovdq/zovdq.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    // A heap copy of exactly the input, so that a read beyond it is caught.
    std::string text(reinterpret_cast<const char *>(data), size);
    zovdq::HostsSection section;
    zovdq::Status st = zovdq::parseHosts(text, "fuzz.conf", "SYSA", section);
    if (st.ok()) {
        bool given[] = {!section.type.empty(), !section.store.empty(), !section.profile.empty()};
        int lines[] = {section.typeLine, section.storeLine, section.profileLine};
        for (int i = 0; i < 3; ++i)
            if (given[i] && (!section.found || lines[i] < 1))
                std::abort();
    } else if (st.rc != ZOVDQ_RC_HOSTS_FILE || st.message.find("line ") == std::string::npos) {
        std::abort(); // every fault names its line
    }
    return 0;
}
