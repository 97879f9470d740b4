built = ""
for i in range(100000):
    built = "x" + built
