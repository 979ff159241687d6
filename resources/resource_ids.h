#pragma once

// Resource and control ids of Folvane.exe. The numbers are fixed: other windows find
// the controls by them. Shared by the resource scripts and the code.

// Pictures and texts
#define IDI_PROGRAM 128
#define IDI_TRAY 131
#define IDR_TRAY_MENU 132
#define IDR_SPLASH_BITMAP 141
#define IDR_REMINDER_SOUND 144
#define IDR_AGREEMENT_TEXT 150
#define IDR_INSTRUCTIONS_TEXT 151

// Dialogs
#define IDD_MAIN 102
#define IDD_NEW_INFO 129
#define IDD_INFORMATION 130
#define IDD_START 140

// Main window
#define IDE_SEARCH 1000
#define IDL_FILES 1002
#define IDB_NEW_ENTRY 1003
#define IDB_IMPORT_FILES 1004
#define IDB_EXPORT_FILE 1005
#define IDB_SAVE_CHANGES 1006
#define IDB_EXPORT_ENTRY 1007
#define IDB_STATISTICS 1008
#define IDB_INSTRUCTIONS 1009
#define IDB_DELETE_ENTRY 1010
#define IDB_REMOVE_FILES 1011
#define IDF_PREVIEW 1012
#define IDP_IMPORT_PROGRESS 1013
#define IDB_ADDRESS_BOOK 1014
#define IDB_NOTEBOOK 1015
#define IDB_RENAME_ENTRY 1016
#define IDB_PASSWORD 1017
#define IDB_EXIT_COMPLETELY 1035
#define IDN_SEARCH_LABEL 1036
#define IDN_RESULTS_LABEL 1037
#define IDN_FILES_LABEL 1038
#define IDL_ENTRIES 11001

// Commands of the notification-area menu
#define IDM_SHOW_MAIN_WINDOW 32772
#define IDM_VIEW_NOTEBOOK 32773
#define IDM_VIEW_ADDRESS_BOOK 32774
#define IDM_EXIT_COMPLETELY 32775
// Also in the main window's system menu
#define IDM_BACKUP_ALL 32792
#define IDM_RESTORE_BACKUP 32793
#define IDM_VERIFY_ALL 32794
// Only with an encrypted archive
#define IDM_LOCK 32795

// Commands of the file list's and the entries list's context menus
#define IDM_FILE_HISTORY 32790
#define IDM_ENTRY_HISTORY 32791

// Entry name dialog
#define IDE_ENTRY_NAME 1000

// Information dialog
#define IDT_INFORMATION_TABS 1014
#define IDE_INFORMATION_TEXT 1016

// Login dialog and change-password dialog
#define IDD_PASSWORD 142
#define IDD_CHANGE_PASSWORD 143
#define IDE_LOGIN_PASSWORD 1000
#define IDE_OLD_PASSWORD 1000
#define IDE_NEW_PASSWORD 1001
#define IDE_REPEAT_PASSWORD 1002
#define IDB_REMOVE_PASSWORD 1003
#define IDN_PASSWORD_NOTE 1033
#define IDC_ENCRYPT_ALL 1040
#define IDB_FORGOT_PASSWORD 1041
#define IDC_CHANGE_KEYS 1140
#define IDE_AUTO_LOCK_MINUTES 1141

// The recovery code: shown once, typed when the password is forgotten; the new password
// that follows it
#define IDD_RECOVERY_CODE 175
#define IDD_ENTER_RECOVERY_CODE 176
#define IDD_NEW_PASSWORD 177
#define IDE_RECOVERY_CODE_SHOWN 1042
#define IDE_RECOVERY_CODE_TYPED 1043
#define IDN_RECOVERY_WARNING 1142

// Notebook list and event editor
#define IDD_NOTE_EVENT_LIST 136
#define IDD_EVENT_VIEW 137
#define IDL_EVENTS 1001
#define IDB_NEW_EVENT 1003
#define IDB_DELETE_EVENT 1004
#define IDE_EVENT_NAME 1000
#define IDE_EVENT_CONTENT 1015
#define IDL_START_YEAR 1020
#define IDL_INTERVAL 1022
#define IDL_START_MONTH 1023
#define IDL_START_DAY 1024
#define IDL_START_HOUR 1025
#define IDL_START_MINUTE 1026
#define IDL_END_YEAR 1027
#define IDL_END_MONTH 1028
#define IDL_END_DAY 1029
#define IDL_END_HOUR 1030
#define IDL_END_MINUTE 1031
#define IDB_REMIND 1032

// Reminder popup
#define IDD_NOTE_INFO 135
#define IDE_NOTE_CONTENT 1000
#define IDL_SNOOZE_LENGTH 1001
#define IDB_SNOOZE 1002

// Missed reminders
#define IDD_MISSED_REMINDERS 146
#define IDL_MISSED 1001
#define IDE_MISSED_CONTENT 1002

// The copies that the last run left changed
#define IDD_LEFT_COPIES 160
#define IDN_LEFT_COPIES_NOTE 1400
#define IDL_LEFT_COPIES 1401
#define IDB_LEFT_SAVE 1402
#define IDB_LEFT_DISCARD 1403
#define IDB_LEFT_KEEP 1404
#define IDB_LEFT_EXPORT 1405
#define IDB_LEFT_SAVE_ALL 1406
#define IDB_LEFT_DISCARD_ALL 1407
#define IDN_LEFT_SELECTED_LABEL 1408

// The versions of a stored file or of an entry
#define IDD_VERSION_HISTORY 170
#define IDL_VERSIONS 1101
#define IDB_VERSION_RESTORE 1102
#define IDB_VERSION_SAVE_AS 1103

// Address book list and contact dialogs
#define IDD_ADDRES_LIST 133
#define IDD_ADDRESS 134
#define IDE_CONTACT_SEARCH 1000
#define IDL_CONTACTS 1001
#define IDB_ADD_CONTACT 1003
#define IDB_DELETE_CONTACT 3
#define IDE_CONTACT_NAME 1000
#define IDL_CONTACT_FIELDS 1001
#define IDB_MODIFY_CONTACT 1003
#define IDE_FIELD_VALUE 1015
#define IDE_VALUE_VIEW 1016

// Progress window of long work (taking over the data, backups)
#define IDD_PROGRESS 174
#define IDP_PROGRESS 1121
#define IDN_PROGRESS_LABEL 1122

// The backup's options and the report of the verification of all data
#define IDD_BACKUP_OPTIONS 171
#define IDD_VERIFY_REPORT 172
#define IDN_BACKUP_NOTE 1131
#define IDC_BACKUP_VERSIONS 1132
#define IDN_VERIFY_SUMMARY 1133
#define IDL_VERIFY_PROBLEMS 1134
#define IDC_BACKUP_DAILY 1135
