#pragma once
// What the library exports: the entries, classes and records of these headers marked
// SONOMERGE_API. Everything else in it is hidden, so a program's names never meet its own.

#define SONOMERGE_API __attribute__((visibility("default")))
