powershell.exe -NoProfile -NonInteractive -Command Restart-NetAdapter -Name Ethernet -Confirm:$false
