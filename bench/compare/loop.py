counter = 0
while counter < 10000000:
    counter = counter + 1
