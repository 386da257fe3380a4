// The form-resource reader on text, read into the barshow form with the real components: a
// read either builds the form or raises, and freeing the form frees everything it built.
#include "Main.h"
#include "fuzz_support.h"

#include "vcl/Streaming.h"

#include <string_view>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    kivo::fuzz::StartDesktop();
    Application->Initialize();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* AData, std::size_t ASize) {
    kivo::fuzz::GdiBalance balance;
    TfrmMain form(nullptr);
    try {
        TReader::ReadRootComponent(&form,
                                   std::string_view(reinterpret_cast<const char*>(AData), ASize));
    } catch (const Exception&) {
        // A refused resource: what matters is that nothing is left behind.
    }
    return 0;
}
