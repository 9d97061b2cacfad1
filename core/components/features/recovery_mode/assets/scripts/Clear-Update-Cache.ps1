powershell.exe -NoProfile -NonInteractive -Command Remove-Item -Path C:\ProgramData\MovraTavrin\UpdateCache\* -Recurse -Force
