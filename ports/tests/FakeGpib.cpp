// A stand-in for the linux-gpib library with scripted instruments, loaded by
// the scan in place of libgpib.so.0. Script, from the environment:
//   FAKE_GPIB_BOARDS       boards present (default 1)
//   FAKE_GPIB_INSTRUMENTS  "board:primary:secondary:answer;..."
//   FAKE_GPIB_FAIL         a function name that fails with ERR
//   FAKE_GPIB_IBERR        the error code of that failure (default 2)

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// kErr is the ibsta of a failed call. kCmpl is the default ibsta of a successful one; ibwrta and
// ibrda pass 0 instead.
constexpr int kErr = 0x8000;
constexpr int kCmpl = 0x100;
constexpr int kEbus = 14;
// Ends the address array FindLstn receives; its loop reads until it meets this value.
constexpr unsigned short kNoAddr = 0xFFFF;

// One entry of FAKE_GPIB_INSTRUMENTS; answer is what ibrda returns for a device opened at this
// board and these addresses.
struct Instrument {
    int board;
    int primary;
    int secondary;
    std::string answer;
};

// Shared by every call and read back through the Thread* accessors. Each call overwrites ibsta, so
// the accessors report only the last call.
int g_ibsta = 0;
int g_iberr = 0;
int g_ibcnt = 0;
long g_ibcntl = 0;
// ibdev appends an entry and returns 100 plus its index, and ibrda looks it up with at(). Entries
// are never removed, so descriptors keep growing across scans in one process.
std::vector<std::string> g_devices; // answers of devices by descriptor - 100
std::vector<std::string> g_written;

// The environment is parsed again on every call, so a ScopedEnv change applies to the next call.
// "0:5:0:VRDN,METER,1;1:12:96:X" gives two instruments. An item with fewer than three numbers is
// dropped, and one with three numbers but no answer is kept with an empty answer.
std::vector<Instrument> Instruments() {
    std::vector<Instrument> list;
    const char *text = std::getenv("FAKE_GPIB_INSTRUMENTS");
    std::string rest = text ? text : "";
    while (!rest.empty()) {
        const auto end = rest.find(';');
        const std::string item = rest.substr(0, end);
        // Without a ';', substr takes the whole rest and the loop ends; a trailing ';' also leaves
        // rest empty.
        rest = end == std::string::npos ? "" : rest.substr(end + 1);
        Instrument instrument{};
        char answer[256] = {};
        if (std::sscanf(item.c_str(), "%d:%d:%d:%255[^;]", &instrument.board, &instrument.primary,
                        &instrument.secondary, answer) >= 3) {
            instrument.answer = answer;
            list.push_back(instrument);
        }
    }
    return list;
}

// Sets the status of a call; true when the script makes it fail.
bool Status(const char *function, int status = kCmpl) {
    // Only the function whose name matches exactly fails, so one script fails at most one function
    // per scan. A non-numeric FAKE_GPIB_IBERR gives 0 through atoi.
    const char *fail = std::getenv("FAKE_GPIB_FAIL");
    if (fail && std::strcmp(fail, function) == 0) {
        const char *code = std::getenv("FAKE_GPIB_IBERR");
        g_ibsta = kErr;
        g_iberr = code ? std::atoi(code) : 2;
        return true;
    }
    g_ibsta = status;
    return false;
}

} // namespace

extern "C" {

// Boards count from 0. A board at or above FAKE_GPIB_BOARDS (default 1) fails with iberr 0 without
// consulting FAKE_GPIB_FAIL.
__attribute__((visibility("default"))) void SendIFC(int board) {
    const char *boards = std::getenv("FAKE_GPIB_BOARDS");
    if (board >= (boards ? std::atoi(boards) : 1)) {
        g_ibsta = kErr;
        g_iberr = 0;
        return;
    }
    Status("SendIFC");
}

__attribute__((visibility("default"))) int ibconfig(int, int, int) {
    Status("ibconfig");
    return g_ibsta;
}

// Packs primary into the low byte and secondary into the high byte: 12 and 96 give 12 | 96 << 8 =
// 24588. Finding nothing sets kErr with iberr kEbus. A scripted failure returns before ibcntl is
// set, leaving the previous value.
__attribute__((visibility("default"))) void FindLstn(int board, const unsigned short *addresses,
                                                     unsigned short *results, int limit) {
    if (Status("FindLstn")) {
        return;
    }
    int found = 0;
    for (const auto &instrument : Instruments()) {
        bool asked = false;
        for (int i = 0; addresses[i] != kNoAddr; ++i) {
            asked |= addresses[i] == instrument.primary;
        }
        if (instrument.board == board && asked && found < limit) {
            results[found++] = static_cast<unsigned short>(instrument.primary | instrument.secondary << 8);
        }
    }
    if (found == 0) {
        g_ibsta = kErr;
        g_iberr = kEbus;
    }
    g_ibcntl = found;
}

__attribute__((visibility("default"))) void DevClearList(int, const unsigned short *) {
    Status("DevClearList");
}

// An address with no scripted instrument still gets a descriptor whose answer is empty, so reading
// it yields 0 bytes.
__attribute__((visibility("default"))) int ibdev(int board, int primary, int secondary, int, int, int) {
    if (Status("ibdev")) {
        return -1;
    }
    for (const auto &instrument : Instruments()) {
        if (instrument.board == board && instrument.primary == primary && instrument.secondary == secondary) {
            g_devices.push_back(instrument.answer);
            return static_cast<int>(100 + g_devices.size() - 1);
        }
    }
    g_devices.push_back("");
    return static_cast<int>(100 + g_devices.size() - 1);
}

// Every buffer is recorded first. Anything other than exactly "*IDN?" then fails with iberr 4
// before the script is consulted.
__attribute__((visibility("default"))) int ibwrta(int, const void *data, long count) {
    g_written.emplace_back(static_cast<const char *>(data), static_cast<size_t>(count));
    // Only the five characters of the question go out.
    if (count != 5 || std::memcmp(data, "*IDN?", 5) != 0) {
        g_ibsta = kErr;
        g_iberr = 4;
        return g_ibsta;
    }
    Status("ibwrta", 0);
    return g_ibsta;
}

__attribute__((visibility("default"))) int ibwait(int, int) {
    Status("ibwait");
    return g_ibsta;
}

// Copies at most count bytes without a terminator, truncating a longer answer; ibcnt is the number
// copied.
__attribute__((visibility("default"))) int ibrda(int device, void *data, long count) {
    if (Status("ibrda", 0)) {
        return g_ibsta;
    }
    const std::string &answer = g_devices.at(static_cast<size_t>(device - 100));
    g_ibcnt = static_cast<int>(std::min<size_t>(answer.size(), static_cast<size_t>(count)));
    std::memcpy(data, answer.data(), static_cast<size_t>(g_ibcnt));
    return g_ibsta;
}

// Never fails, whatever the script says, and clears ibsta.
__attribute__((visibility("default"))) int ibonl(int, int) {
    g_ibsta = 0;
    return 0;
}

__attribute__((visibility("default"))) int ThreadIbsta() { return g_ibsta; }
__attribute__((visibility("default"))) int ThreadIberr() { return g_iberr; }
__attribute__((visibility("default"))) int ThreadIbcnt() { return g_ibcnt; }
__attribute__((visibility("default"))) long ThreadIbcntl() { return g_ibcntl; }
}
