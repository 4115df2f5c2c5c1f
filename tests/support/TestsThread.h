#pragma once

// Runs the program's tests on a thread of their own and returns RUN_ALL_TESTS()'s result once
// that thread and every other thread but the caller's have ended.
//
// A thread-safe GoogleTest on Windows gives each thread that reports a result a thread that
// waits for it to end. Wine 8 can crash a process that ends while one of its other threads is
// still starting or is ended with it: under load, a short test passed and its process then died
// of a segmentation fault (2 in about 3,000 runs). Run on a thread of their own, the tests'
// watcher sees that thread end and ends by itself, so the process ends with one thread left.
int RunTestsOnTheirOwnThread();
