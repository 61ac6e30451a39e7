#include "ConsolePhone.h"

#include <fstream>
#include <stdexcept>

namespace vrdn::console::testing {

ConsolePhone::ConsolePhone(std::shared_ptr<phonesim::PhoneSide> side, int port,
                           const std::string &description)
    : pty_(std::make_unique<phonesim::PtyTransport>(std::move(side))) {
    if (!pty_->Open() || !pty_->Publish(comDir_.Path(), port, description)) {
        throw std::runtime_error("cannot publish the simulated phone");
    }
}

std::string ConsolePhone::WriteFile(const std::string &name, const std::vector<uint8_t> &bytes) const {
    const std::filesystem::path path = files_.Path() / name;
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path.string();
}

vrdn::testing::ProgramResult ConsolePhone::Run(const std::filesystem::path &program,
                                               const std::vector<std::string> &args,
                                               std::vector<std::pair<std::string, std::string>> env) const {
    env.emplace_back("VRDN_COM_DIR", comDir_.Path().string());
    vrdn::testing::RunOptions options;
    options.env = std::move(env);
    options.folder = files_.Path();
    return vrdn::testing::RunProgram(program, args, options);
}

} // namespace vrdn::console::testing
