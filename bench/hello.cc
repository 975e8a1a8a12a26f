// The yardstick for the door's start: the smallest C++ program that prints
// a line, linked against the shared C++ runtime as a program usually is.
#include <iostream>

int main() {
  std::cout << "Hello\n";
  return 0;
}
