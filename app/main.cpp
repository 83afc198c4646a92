/*
 * Entry point: selects UTF-8 path encoding, runs Velmo, and turns any escaped exception into a
 * message on standard error and exit code 1.
 */
#include "app/StartUp.h"
#include "platform/PathEncoding.h"

#include <exception>
#include <iostream>

int main(int argc, char** argv)
{
    try {
        platform::usePathEncodingUtf8();
        return runVelmo(argc, argv);
    } catch (const std::exception& error) {
        std::cerr << "Velmo: " << error.what() << std::endl;
    } catch (...) {
        std::cerr << "Velmo: unknown error" << std::endl;
    }
    return 1;
}
