// The imaging library's test codec and session helpers, built into these
// tests as well.
#include "../../tessa/support/raw_codec.cpp"
#include "../../tessa/support/test_session.cpp"
