// Plays an authored disc (folder or ISO) as a DVD player would, in its own process so that an
// abort inside libdvdnav fails the calling test instead of killing it.
//
//   dvdnav_probe <disc> [button,button,...] [steps]
//
// From first play it follows the program; at each menu it prints the menu, its buttons and the
// highlighted one, then selects and activates the next scripted button; a scripted 0 presses
// nothing and lets the menu play to its end. When the script is used up it stops at the
// following menu. Each time a menu or a title starts playing it prints a PLAY line; with a step
// count it stops after that many (loops on a disc never end by themselves). A title starts
// when its first cell plays after another title or a menu, or when it plays again from an
// earlier cell. Output lines:
//   CELL domain=<FP|VMGM|VTSM|VTS> title=<n> part=<n>
//   PLAY menu=<pgc> (the page's program chain in the domain) | PLAY title=<n> chapter=<n>
//   MENU domain=<VMGM|VTSM> buttons=<n> highlighted=<n>
//   BUTTON <n> x0=<x> y0=<y> x1=<x> y1=<y>
//   ACTIVATE <n>
//   WAIT (for the menu's end)
//   STOP | DONE | LIMIT | STEPS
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
        std::fprintf(stderr, "usage: %s <disc> [buttons] [steps]\n", argv[0]);
        return 2;
    }
    const std::vector<int> script = parseScript(argc > 2 ? argv[2] : nullptr);
    size_t next = 0;
    const long maxSteps = argc > 3 ? std::atol(argv[3]) : 0;
    long steps = 0;

    dvdnav_logger_cb logger{quiet};
    dvdnav_t* nav = nullptr;
    if (dvdnav_open2(&nav, nullptr, &logger, argv[1]) != DVDNAV_STATUS_OK) {
        std::printf("OPEN FAILED\n");
        return 1;
    }
    dvdnav_set_readahead_flag(nav, 0);

    static uint8_t block[DVD_VIDEO_LB_LEN];
    bool menuHandled = false;
    // The last cell played, to tell a title's next cell from a new start.
    bool lastWasTitle = false;
    int32_t lastTitle = 0;
    int32_t lastCell = 0;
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
            int32_t title = 0, part = 0, programTitle = 0, pgc = 0, program = 0;
            dvdnav_current_title_info(nav, &title, &part);
            dvdnav_current_title_program(nav, &programTitle, &pgc, &program);
            std::printf("CELL domain=%s title=%d part=%d\n", domainName(nav), title, part);
            menuHandled = false;
            const auto* cell = reinterpret_cast<const dvdnav_cell_change_event_t*>(block);
            const bool isTitle = dvdnav_is_domain_vts(nav);
            bool started = false;
            if (isTitle) {
                started = !lastWasTitle || title != lastTitle || cell->cellN <= lastCell;
                if (started)
                    std::printf("PLAY title=%d chapter=%d\n", title, part);
            } else if (dvdnav_is_domain_vtsm(nav) || dvdnav_is_domain_vmgm(nav)) {
                started = true;
                std::printf("PLAY menu=%d\n", pgc);
            }
            lastWasTitle = isTitle;
            lastTitle = title;
            lastCell = cell->cellN;
            if (started && maxSteps > 0 && ++steps >= maxSteps) {
                std::printf("STEPS\n");
                break;
            }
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
