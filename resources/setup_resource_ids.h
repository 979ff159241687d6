#pragma once

// Resource and control ids of Setup.exe. The numbers are fixed, as Folvane.exe's are;
// shared by its resource script and its code.

#define IDI_SETUP 128
// The program file that Setup.exe installs, byte for byte, as a resource of type "DATA".
#define IDR_PROGRAM_IMAGE 129

#define IDD_SETUP 102
#define IDE_TARGET_FOLDER 1000
#define IDB_CHANGE_FOLDER 1001
