#pragma once
// The module's formula functions that the analysis and comment formulas chain, registered with the test
// host's framework as the module's entry point registers them, so that the host's engine
// builds them from formula texts.
namespace EngineFunctions {

// Registers each class object once, however often it is called.
void Register();

}  // namespace EngineFunctions
