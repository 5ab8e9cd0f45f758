" Vok scripts: by extension, and by a "#!" line that names either program.
autocmd BufRead,BufNewFile *.vok,*.VOK setfiletype vok
autocmd BufRead,BufNewFile * if getline(1) =~# '^#!.*\<OrvanW\=NT\>' | setfiletype vok | endif
