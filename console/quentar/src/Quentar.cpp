/*
 * Uploads an image file to a phone over a serial line using the uploader's byte exchange.
 * RunQuentar checks the argument count and opens the image. Run then opens and prepares the port,
 * decodes the speed argument and probes for the flash driver's heartbeat. When a heartbeat is
 * seen, Run may change speed first; it then either skips the upload (the image carries the flash
 * driver marker) or sends the image request byte. Upload streams the image, and for speeds other
 * than 115k a final heartbeat and a second speed change follow. Session closes image and port on
 * every later return unless Abandon was called.
 */
#include "Quentar.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "FlashDriverMarker.h"
#include "QuentarSpeed.h"
#include "UploaderPort.h"
#include "console/ConsoleArguments.h"
#include "console/ConsoleOutput.h"
#include "vrdn/platform/clock.h"

namespace vrdn::console {

namespace {

constexpr const char *kUsage[] = {
    "\nUsage:   quentar port [download_speed] crc image_file ",
    "\nport     = COM1/COM2/COM3/COM4/COM5/COM6",
    "\nbaudrate =  0-110/1-300/2-1.2k/3-2.4k/4-4.8k/5-9.6k/6-19.2k/7-28.8k/8-38.4k/9-57.6k",
    "\n            a-115k/b-230k/c-460k/d-921k/e-1.228M/f-1.843M/g-3.686M",
    "\ncrc      =  0-CRC off/1-CRC on/2-Checksum\n",
};
// argv holds the program, port, speed, crc and image, so five is the least count. Extra arguments
// are ignored.
constexpr int kArgumentCount = 5;
constexpr uint8_t kHeartbeat = 0xF0;
constexpr uint8_t kImageRequest = 0x3C;
constexpr uint32_t kStartRate = 115200;
constexpr size_t kWritePiece = 8;
constexpr size_t kBytesPerDot = 1024;
constexpr uint32_t kClosingPauseMs = 250;

// 0 CRC off, 1 on, 2 checksum; any other text counts as 1. Read, not used.
int ReadCrcMode(const char *argument) {
    if (std::strcmp(argument, "0") == 0) {
        return 0;
    }
    // The match is exact, so "00" or "02" are neither "0" nor "2" and give 1.
    return std::strcmp(argument, "2") == 0 ? 2 : 1;
}

class Upload {
public:
    Upload(std::FILE *image, UploaderPort &port) : image_(image), port_(port) {}

    // Streams the image in writes of at most eight bytes, a dot per 1024.
    bool Stream(int code) {
        std::printf("\nforceLoad Start...Speed=0x%X", static_cast<unsigned>(code));
        std::fflush(stdout);
        // counted restarts after each 1024 bytes, so a 2049-byte image prints two dots. Because
        // 1024 is a multiple of the eight-byte piece, counted reaches 1024 only after a full
        // piece, and no dot ever follows the " *".
        size_t counted = 0;
        bool end = false;
        while (!end) {
            uint8_t piece[kWritePiece];
            size_t got = 0;
            while (got < kWritePiece) {
                const int c = std::fgetc(image_);
                // End of file closes the last piece, and the bytes already gathered are still
                // written below. An image whose size is a multiple of eight ends with an empty
                // piece that writes nothing.
                if (c == EOF) {
                    std::printf(" *");
                    end = true;
                    break;
                }
                piece[got++] = static_cast<uint8_t>(c);
            }
            // A failed write has already printed its transmission error, and the Session owning
            // the port closes it on the way out.
            if (got > 0 && !port_.WriteAll(piece, got)) {
                return false;
            }
            counted += got;
            if (counted >= kBytesPerDot) {
                counted = 0;
                std::printf(".");
                std::fflush(stdout);
            }
        }
        std::printf(" Stop");
        return true;
    }

private:
    std::FILE *image_;
    UploaderPort &port_;
};

class Session {
public:
    Session(std::FILE *image, UploaderPort &port) : image_(image), port_(port) {}
    ~Session() {
        // After Abandon the destructor leaves the image open and the port unclosed.
        if (!abandoned_) {
            CloseEverything();
        }
    }

    // The image pointer is cleared after fclose, so a second call does not close it again.
    // UploaderPort::Close itself does nothing once its port is gone.
    void CloseEverything() {
        if (image_ != nullptr) {
            std::fclose(image_);
            image_ = nullptr;
        }
        port_.Close();
    }
    // Leaves the port and the image to the system, as a failed DTR raise or
    // a wrong speed argument does.
    void Abandon() { abandoned_ = true; }

    std::FILE *Image() const { return image_; }

private:
    std::FILE *image_;
    UploaderPort &port_;
    bool abandoned_ = false;
};

int Run(const char *portName, const char *speedArgument, const char *crcArgument, std::FILE *image) {
    // Only a speed argument beginning "a", "A" or "115" (code 10, the 115200 start rate) skips the
    // final heartbeat and speed change. "1152" skips it too, while "b" or "921" does not.
    const bool finalSync = !(BeginsWith(speedArgument, "a") || BeginsWith(speedArgument, "A") ||
                             BeginsWith(speedArgument, "115"));
    UploaderPort port;
    if (!port.Open(portName)) {
        std::printf("\nCan not open %s\n", portName);
        // No Session exists yet, so the image has to be closed here directly.
        std::fclose(image);
        return 1;
    }
    // From here on, each return closes the image and the port through the Session destructor,
    // except after Abandon.
    Session session(image, port);
    if (!port.RaiseDtr()) {
        std::fprintf(stderr, "%s\n", std::strerror(errno));
        session.Abandon();
        return 1;
    }
    // The speed is decoded only after the port is open and DTR is raised. A wrong argument such as
    // "h" therefore ends with the port opened but no byte sent.
    const auto speed = DecodeQuentarSpeed(speedArgument);
    if (!speed) {
        std::printf("\nWrong Speed Parameter");
        session.Abandon();
        return 1;
    }
    [[maybe_unused]] const int crcMode = ReadCrcMode(crcArgument);
    port.SetLineSettings();

    bool upload = true;
    if (port.ProbeHeartbeat(kHeartbeat)) {
        std::printf("\nHeartbeat Detected. Flash driver is alive.");
        // At the 115200 start rate no change is asked for. For "d", code 13 goes out as 0x30 + 13
        // = 0x3D and the line moves to 921600.
        if (speed->rate != kStartRate && !port.ChangeSpeed(speed->code, speed->rate)) {
            return 1;
        }
        const bool isFlashDriver = ImageHoldsFlashDriverMarker(session.Image());
        // The marker search leaves the file at its end, so it must be rewound before any upload.
        std::rewind(session.Image());
        if (isFlashDriver) {
            // A running flash driver is not sent a flash driver image again: the run ends after
            // the optional speed change.
            upload = false;
        } else {
            // Its result is not looked at: the upload follows either way.
            const uint8_t request = kImageRequest;
            port.WriteAll(&request, 1);
        }
    }
    if (upload) {
        if (!Upload(session.Image(), port).Stream(speed->code)) {
            return 1;
        }
        // The phone must answer the finished upload with one heartbeat byte; anything else ends
        // with "Out of sync" and 1. The speed change is then sent at the end, as a second one if
        // the heartbeat path already changed speed.
        if (finalSync) {
            uint8_t byte = 0;
            if (!port.ReadByte(byte)) {
                return 1;
            }
            if (byte != kHeartbeat) {
                std::printf("\nOut of sync");
                return 1;
            }
            std::printf("\nRECEIVE <- [ Heartbeat Char, ready for next req ]");
            if (!port.ChangeSpeed(speed->code, speed->rate)) {
                return 1;
            }
        }
    }
    std::printf("\n");
    std::fflush(stdout);
    platform::SleepMs(kClosingPauseMs);
    return 0;
}

} // namespace

// The count printed includes the program name, so three arguments print "argc(<5) = 4".
int RunQuentar(int argc, char **argv) {
    if (argc < kArgumentCount) {
        std::printf("\nargc(<5) = %d", argc);
        PrintLines(kUsage);
        return 1;
    }
    std::FILE *image = std::fopen(argv[4], "rb");
    if (image == nullptr) {
        std::printf("\nCan not open file %s", argv[4]);
        return 1;
    }
    std::rewind(image);
    const int code = Run(argv[1], argv[2], argv[3], image);
    std::fflush(stdout);
    return code;
}

} // namespace vrdn::console
