// Plays an authored disc (folder or ISO) as a DVD player would, in its own process so that an
// abort inside libdvdnav fails the calling test instead of killing it.
//
//   dvdnav_probe <disc> [button,button,...]
//
// From first play it follows the program; at each menu it prints the menu, its buttons and the
// highlighted one, then selects and activates the next scripted button; a scripted 0 presses
// nothing and lets the menu play to its end. When the script is used up it stops at the
// following menu. Output lines:
//   CELL domain=<FP|VMGM|VTSM|VTS> title=<n> part=<n>
//   MENU domain=<VMGM|VTSM> buttons=<n> highlighted=<n>
//   BUTTON <n> x0=<x> y0=<y> x1=<x> y1=<y>
//   ACTIVATE <n>
//   WAIT (for the menu's end)
//   STOP | DONE | LIMIT
#include <dvdnav/dvdnav.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

void quiet(void*, dvdnav_logger_level_t, const char*, va_list) {}

const char* domainName(dvdnav_t* nav)
{
    if (dvdnav_is_domain_vts(nav))
        return "VTS";
    if (dvdnav_is_domain_vtsm(nav))
        return "VTSM";
    if (dvdnav_is_domain_vmgm(nav))
        return "VMGM";
    return "FP";
}

std::vector<int> parseScript(const char* text)
{
    std::vector<int> buttons;
    if (!text)
        return buttons;
    std::string s(text);
    size_t start = 0;
    while (start < s.size()) {
        size_t comma = s.find(',', start);
        if (comma == std::string::npos)
            comma = s.size();
        if (comma > start)
            buttons.push_back(std::atoi(s.substr(start, comma - start).c_str()));
        start = comma + 1;
    }
    return buttons;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <disc> [buttons]\n", argv[0]);
        return 2;
    }
    const std::vector<int> script = parseScript(argc > 2 ? argv[2] : nullptr);
    size_t next = 0;

    dvdnav_logger_cb logger{quiet};
    dvdnav_t* nav = nullptr;
    if (dvdnav_open2(&nav, nullptr, &logger, argv[1]) != DVDNAV_STATUS_OK) {
        std::printf("OPEN FAILED\n");
        return 1;
    }
    dvdnav_set_readahead_flag(nav, 0);

    static uint8_t block[DVD_VIDEO_LB_LEN];
    bool menuHandled = false;
    long blocks = 0;
    int rc = 0;
    for (;;) {
        if (++blocks > 200000) {
            std::printf("LIMIT\n");
            rc = 3;
            break;
        }
        int32_t event = 0, length = 0;
        if (dvdnav_get_next_block(nav, block, &event, &length) != DVDNAV_STATUS_OK) {
            std::printf("ERROR %s\n", dvdnav_err_to_string(nav));
            rc = 1;
            break;
        }
        if (event == DVDNAV_STOP) {
            std::printf("STOP\n");
            break;
        }
        if (event == DVDNAV_STILL_FRAME) {
            dvdnav_still_skip(nav);
        } else if (event == DVDNAV_WAIT) {
            dvdnav_wait_skip(nav);
        } else if (event == DVDNAV_CELL_CHANGE) {
            int32_t title = 0, part = 0;
            dvdnav_current_title_info(nav, &title, &part);
            std::printf("CELL domain=%s title=%d part=%d\n", domainName(nav), title, part);
            menuHandled = false;
        } else if (event == DVDNAV_NAV_PACKET && !menuHandled && (dvdnav_is_domain_vtsm(nav) || dvdnav_is_domain_vmgm(nav))) {
            pci_t* pci = dvdnav_get_current_nav_pci(nav);
            if (!pci || pci->hli.hl_gi.btn_ns == 0)
                continue; // the highlight is not valid yet
            int32_t highlighted = 0;
            dvdnav_get_current_highlight(nav, &highlighted);
            std::printf("MENU domain=%s buttons=%d highlighted=%d\n", domainName(nav), int(pci->hli.hl_gi.btn_ns), highlighted);
            for (int b = 0; b < pci->hli.hl_gi.btn_ns; ++b) {
                const btni_t& button = pci->hli.btnit[b];
                std::printf("BUTTON %d x0=%u y0=%u x1=%u y1=%u\n", b + 1, unsigned(button.x_start), unsigned(button.y_start),
                            unsigned(button.x_end), unsigned(button.y_end));
            }
            menuHandled = true;
            if (next >= script.size()) {
                std::printf("DONE\n");
                break;
            }
            const int wanted = script[next++];
            if (wanted == 0) {
                std::printf("WAIT\n");
                continue;
            }
            std::printf("ACTIVATE %d\n", wanted);
            if (dvdnav_button_select_and_activate(nav, pci, wanted) != DVDNAV_STATUS_OK) {
                std::printf("ERROR %s\n", dvdnav_err_to_string(nav));
                rc = 1;
                break;
            }
        }
    }
    std::fflush(stdout);
    dvdnav_close(nav);
    return rc;
}
