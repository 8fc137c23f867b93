// OpenSSL opened on first use: what a table loaded from wrong files reports, and what the engine's users of
// OpenSSL do when the process has no table (the libraries could not be loaded).
#include "engine/OpenSslLibrary.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <thread>

#include "engine/Base64.h"
#include "engine/Log.h"

namespace {

// Takes the process's table away for the test's scope.
struct WithoutOpenSsl {
    const engine::OpenSslLibrary* previous = engine::OpenSslLibrary::Exchange(nullptr);
    ~WithoutOpenSsl() { engine::OpenSslLibrary::Exchange(previous); }
};

TEST(OpenSslLibraryTest, ATableFromWrongFilesIsNoneAndSaysWhatIsMissing) {
    struct Row {
        const char* crypto;
        const char* ssl;
        const char* logged;
    } rows[] = {
        {"libcrypto-absent.so.0", "libssl.so.3", "crypto: libcrypto cannot be loaded: libcrypto-absent.so.0"},
        {"libz.so.1", "libssl.so.3", "crypto: libcrypto has no EVP_EncodeBlock"},  // a library, not OpenSSL's
        {"libcrypto.so.3", "libssl-absent.so.0", "crypto: libssl cannot be loaded: libssl-absent.so.0"},
        {"libcrypto.so.3", "libz.so.1", "crypto: libssl has no SSL_CTX_set_cert_verify_callback"},
    };
    for (const Row& row : rows) {
        engine::LogCapture log;
        EXPECT_EQ(engine::OpenSslLibrary::Load(row.crypto, row.ssl), nullptr) << row.crypto << " " << row.ssl;
        EXPECT_TRUE(log.Contains(engine::LogLevel::Error, row.logged)) << row.logged;
    }
    auto table = engine::OpenSslLibrary::Load("libcrypto.so.3", "libssl.so.3");
    ASSERT_NE(table, nullptr);
    unsigned char out[8] = {0};
    EXPECT_EQ(table->EncodeBlock(out, reinterpret_cast<const unsigned char*>("hi!"), 3), 4);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out)), "aGkh");
}

// A transfer's thread may be checking a certificate while the process ends: the table outlives the exit
// handlers (the instrumented build reports a read of it once freed).
TEST(OpenSslLibraryTest, TheProcessTableOutlivesTheExitHandlers) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            static std::atomic<bool> reading{false};
            if (!engine::OpenSslLibrary::Get()) std::exit(3);
            std::thread([] {
                for (;;) {
                    const engine::OpenSslLibrary* lib = engine::OpenSslLibrary::Get();
                    volatile auto encode = lib->EncodeBlock;
                    (void)encode;
                    reading.store(true);
                }
            }).detach();
            while (!reading.load()) std::this_thread::yield();
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(OpenSslLibraryTest, TheProcessTableServesTheEngineAndItsAbsenceIsAClearError) {
    ASSERT_NE(engine::OpenSslLibrary::Get(), nullptr);
    EXPECT_EQ(engine::Base64Encode("hi!"), "aGkh");
    {
        WithoutOpenSsl none;
        EXPECT_EQ(engine::OpenSslLibrary::Get(), nullptr);
        EXPECT_THROW(engine::OpenSslLibrary::Require(), engine::OpenSslUnavailable);
        try {
            engine::Base64Encode("hi!");
            ADD_FAILURE() << "encoded without OpenSSL";
        } catch (const engine::OpenSslUnavailable& e) {
            EXPECT_STREQ(e.what(), "OpenSSL cannot be loaded");
        }
        EXPECT_THROW(engine::Base64Decode("aGkh"), engine::OpenSslUnavailable);
        // Input refused before OpenSSL is needed stays a refusal.
        EXPECT_EQ(engine::Base64Decode("a!kh"), std::nullopt);
    }
    EXPECT_EQ(engine::Base64Decode("aGkh"), "hi!");
}

}  // namespace
