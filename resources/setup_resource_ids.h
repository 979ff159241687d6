#pragma once

// Resource and control ids of Setup.exe. The numbers are fixed, as Folvane.exe's are;
// shared by its resource script and its code.

#define IDI_SETUP 128
// The program file that Setup.exe installs, byte for byte, as a resource of type "DATA".
#define IDR_PROGRAM_IMAGE 129

#define IDD_SETUP 102
#define IDE_TARGET_FOLDER 1000
#define IDB_CHANGE_FOLDER 1001

// The uninstaller's one question, with the choice to remove the data as well.
#define IDD_UNINSTALL 103
#define IDT_UNINSTALL_FOLDER 1002
#define IDC_REMOVE_DATA 1003
