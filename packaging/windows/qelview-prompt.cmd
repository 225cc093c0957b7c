@echo off
rem The "QEL Viewer Command Prompt" of the Start menu: qeloutline runs by its name, in the user's
rem Documents folder (the one Explorer shows, wherever it is redirected), since the programs'
rem folder is not writable for a standard user.
title QEL Viewer Command Prompt
set "PATH=%~dp0;%PATH%"
set "documents="
for /f "tokens=2,*" %%a in ('reg query "HKCU\Software\Microsoft\Windows\CurrentVersion\Explorer\User Shell Folders" /v Personal 2^>nul ^| find "REG_"') do call set "documents=%%b"
if not defined documents set "documents=%USERPROFILE%\Documents"
if exist "%documents%\" (cd /d "%documents%") else cd /d "%USERPROFILE%"
set "documents="
qeloutline --help
