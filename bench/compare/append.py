built = ""
for i in range(100000):
    built = built + "x"
