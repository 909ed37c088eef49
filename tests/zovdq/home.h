// home.h: a private data and config directory per test, and small helpers
// over the library for the tests.
#pragma once

#include "zovdq/zovdq.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

class ZovdqTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

  public:
    // The conversation's last message for a system.
    static std::string message(const char *system = "SYSA");
    // Writes the hosts file.
    void writeHosts(const std::string &text) const;
    std::string storePath(const char *system = "SYSA") const;

    static int16_t create(const char *queue, uint32_t max = 100, int16_t sequence = 0,
                          int16_t sendId = 0, int16_t authority = 0, const char *system = "SYSA");
    static int16_t createKeyed(const char *queue, int16_t keyLength, uint32_t max = 100,
                               const char *system = "SYSA");
    static int16_t send(const char *queue, const std::string &data, const char *system = "SYSA");
    static int16_t sendKeyed(const char *queue, const std::string &data, const char *key,
                             const char *system = "SYSA");
    // Receives with no wait; the entry in out.
    static int16_t receive(const char *queue, std::string &out, int32_t wait = 0,
                           const char *system = "SYSA");
    static int16_t receiveKeyed(const char *queue, const char *key, const char *order,
                                std::string &out, std::string &recKey);

  protected:
    std::string home; // the temporary directory
};
