#pragma once

// The companion's whole behaviour: arguments as the raw bytes of argv.
// Returns the exit status: 0 success, 1 engine failure, 2 usage error.
int run_cli(int argc, char** argv);
