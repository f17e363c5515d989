// Where the tests find the checkout's files and the built programs. The folders are written into
// one generated source when the build is configured (TestPaths.cpp.in), not into the command line
// of every test source, so that the compiler cache serves a checkout in another folder.
#pragma once

#include <string>

namespace quodax_test {
const std::string& SamplesDir();  // tests/fixtures/samples of the checkout
const std::string& FixturesDir(); // tests/fixtures
const std::string& ExamplesDir(); // examples/
const std::string& RunFlowPath(); // the built flow runner
} // namespace quodax_test

#define QUODAX_SAMPLES_DIR (::quodax_test::SamplesDir())
#define QUODAX_FIXTURES_DIR (::quodax_test::FixturesDir())
#define QUODAX_EXAMPLES_DIR (::quodax_test::ExamplesDir())
#define QUODAX_RUNFLOW (::quodax_test::RunFlowPath())
