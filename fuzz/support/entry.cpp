// libFuzzer's two entry points.
#include <cstdlib>
#include <fstream>
#include <string>

#include "support/target.h"

// Puts the target's seeds into the corpus folder that OVX_FUZZ_CORPUS names.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const char* corpus = std::getenv("OVX_FUZZ_CORPUS");
    if (!corpus) return 0;
    for (int number = 0; const ovx::Bytes& seed : ovx::fuzz_seeds()) {
        std::ofstream(std::string(corpus) + "/seed-" + std::to_string(number++), std::ios::binary)
            .write(reinterpret_cast<const char*>(seed.data()), static_cast<std::streamsize>(seed.size()));
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ovx::fuzz_one({data, size});
    return 0;
}
