// hosts_fuzz: arbitrary bytes as a hosts file through the strict parser: it
// never crashes or reads beyond the text, what it accepts is whole, and it
// accepts no line over 200 characters.
#include "zovdq/hosts.h"
#include "zovdq/zovdq.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    // A heap copy of exactly the input, so that a read beyond it is caught.
    std::string text(reinterpret_cast<const char *>(data), size);
    zovdq::HostsSection section;
    zovdq::Status st = zovdq::parseHosts(text, "fuzz.conf", "SYSA", section);
    if (st.ok()) {
        bool given[] = {!section.type.empty(), !section.store.empty(), !section.profile.empty(),
                        !section.conninfo.empty()};
        int lines[] = {section.typeLine, section.storeLine, section.profileLine,
                       section.conninfoLine};
        for (int i = 0; i < 4; ++i)
            if (given[i] && (!section.found || lines[i] < 1))
                std::abort();
        for (std::size_t at = 0; at < text.size();) {
            std::size_t end = std::min(text.find('\n', at), text.size());
            std::size_t length = end - at;
            if (length > 0 && text[end - 1] == '\r')
                --length;
            if (length > 200)
                std::abort();
            at = end + 1;
        }
    } else if (st.rc != ZOVDQ_RC_HOSTS_FILE || st.message.find("line ") == std::string::npos) {
        std::abort(); // every fault names its line
    }
    return 0;
}
