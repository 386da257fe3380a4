#pragma once
// The registry, as far as a program reads the user's settings from it: the one value the
// desktop keeps there, the app mode (AppsUseLightTheme, a DWORD, 1 light and 0 dark, under
// HKEY_CURRENT_USER in Software\Microsoft\Windows\CurrentVersion\Themes\Personalize), from
// Windows 10 on. Every other key and value is absent.

#include "winapi/wintypes.h"

KIVO_DECLARE_HANDLE(HKEY);
using LSTATUS = LONG;

inline const HKEY HKEY_CURRENT_USER =
    reinterpret_cast<HKEY>(static_cast<std::intptr_t>(static_cast<std::int32_t>(0x80000001)));
inline constexpr LSTATUS ERROR_SUCCESS = 0;
inline constexpr LSTATUS ERROR_FILE_NOT_FOUND = 2;
inline constexpr LSTATUS ERROR_INVALID_PARAMETER = 87;
inline constexpr LSTATUS ERROR_MORE_DATA = 234;
inline constexpr LSTATUS ERROR_UNSUPPORTED_TYPE = 1630;
inline constexpr DWORD REG_DWORD = 4;
inline constexpr DWORD RRF_RT_REG_DWORD = 0x00000010;

LSTATUS RegGetValueW(HKEY hkey, LPCWSTR lpSubKey, LPCWSTR lpValue, DWORD dwFlags, DWORD* pdwType,
                     PVOID pvData, DWORD* pcbData);
