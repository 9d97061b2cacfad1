powershell.exe -NoProfile -NonInteractive -Command Restart-Service -Name MovraTavrin -Force
